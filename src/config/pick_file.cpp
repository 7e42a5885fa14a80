/*
 * Enters a directory for one pick and goes back to where it came from before looking at the
 * answer, so picking nothing also restores the directory.
 */
#include "config/pick_file.h"

#include "config/directories.h"
#include "platform/files.h"
#include "program/program.h"
#include "ui/file_picker.h"
#include "ui/file_services.h"

namespace vora {

std::string PickFileInDirectory(Program& p, std::string_view pattern, std::string_view prompt,
                                std::string& directory) {
    const std::string cameFrom = platform::CurrentDirectory();
    if (!EnterDirectorySetting(p, prompt, directory, false)) return "";
    std::string picked = FilePicker(p, pattern, PickerAt(p, 4, 22));
    std::string back = cameFrom;
    if (!platform::ChangeDirectory(back)) {
        back.clear();
        ChangeDirectory(p, "Data Directory: ", back);
    }
    // A result ending in a separator names a directory without a file, so it counts as no pick.
    if (picked.empty() || picked.back() == '/' || picked.back() == '\\') return "";
    return WithPatternExtension(picked, pattern);
}

}  // namespace vora
