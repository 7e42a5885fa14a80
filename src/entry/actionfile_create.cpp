/*
 * Builds an actionfile from macros the user picks one after another. A name is asked for until it
 * is usable or left empty, the picks are gathered in memory as pairs of lines, and the file is
 * written once at the end. The pairs follow the format LoadActionfile reads: a datafile name, then
 * a macro key.
 */
#include "entry/actionfile.h"
#include "macros/choose_macro.h"
#include "platform/files.h"
#include "program/program.h"
#include "ui/file_services.h"
#include "ui/message_box.h"
#include "ui/note_text.h"

namespace vora {

void CreateActionfile(Program& p) {
    for (;;) {
        std::string name;
        MessageBox(p, "Action filename :", name, 8, BoxMode::Capitals);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (name.empty()) return;
        const std::string file = name + ".ACT";
        // A true result means the name was refused, so the question is asked again.
        if (CheckFileName(p, file)) continue;
        if (FileExists(file)) {
            std::string answer = "N";
            MessageBox(p, "File Exists .. Overwrite ? y/N ", answer, 1, BoxMode::Capitals);
            if (answer != "Y") continue;
        }
        // The full path is fixed before any macro is picked, so the file lands in this directory
        // even if the current one differs by the time of writing.
        const std::string dir = platform::CurrentDirectory();
        const std::string path = FullPath(file);
        // One step pair for each macro chosen; none is started.
        std::string text;
        for (;;) {
            const MacroChoice choice = ChooseMacro(p, MacroScope::Every);
            // ChooseMacro leaves the chosen hot key pending; left set, the next key wait would
            // play the macro.
            p.Keys.PendingKey = false;
            if (!choice.Chosen) break;
            text += choice.Datafile + "\r\n";
            // The leading zero byte is what LoadActionfile tells a key line by; it takes the code
            // from the line's last byte.
            text += std::string{'\0', static_cast<char>(choice.Code)} + "\r\n";
        }
        std::string answer;
        try {
            // Written whole when complete: an old file of that name is replaced
            // only then, never left half written.
            platform::WriteFileAtomic(path, text);
            MessageBox(p, "Actionfile has been created.", answer, 0, BoxMode::Normal);
        } catch (const platform::IoError& e) {
            NoteFailure(p, e);
            MessageBox(p, "File Create/Naming Error ! ", answer, 0, BoxMode::Normal);
        }
        platform::ChangeDirectory(dir);
        return;
    }
}

}  // namespace vora
