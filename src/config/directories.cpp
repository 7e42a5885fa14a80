/*
 * Moves the process into a configured directory, then rewrites the setting from the directory
 * actually reached, ending it in a separator so that a file name can be appended directly.
 * SettleDirectorySettings enters nothing: it edits the strings and takes its defaults from
 * DataDir, which has to be filled by then.
 */
#include "config/directories.h"

#include "platform/files.h"
#include "program/program.h"
#include "ui/file_services.h"

namespace vora {

std::string WithTrailingSeparator(std::string dir) {
    // An empty string becomes "/", the root, and not the current directory.
    if (dir.empty() || (dir.back() != '/' && dir.back() != '\\')) dir += '/';
    return dir;
}

void EnterDataDirectory(Program& p, std::string_view prompt) {
    Settings& s = p.Settings;
    std::string dir = s.DataDir;
    if (!dir.empty()) ChangeDirectory(p, prompt, dir);
    // The directory as the host names it (the prompt's answer is in capitals).
    s.DataDir = WithTrailingSeparator(platform::CurrentDirectory());
}

bool EnterDirectorySetting(Program& p, std::string_view prompt, std::string& setting, bool ask) {
    // A copy is handed on, so a change that fails leaves the setting as it was.
    std::string path = ask ? std::string() : setting;
    if (!ChangeDirectory(p, prompt, path)) return false;
    setting = WithTrailingSeparator(platform::CurrentDirectory());
    return true;
}

void SettleDirectorySettings(Program& p) {
    Settings& s = p.Settings;
    if (s.FormsDir.empty()) s.FormsDir = s.DataDir;
    if (s.ActionDir.empty()) s.ActionDir = s.DataDir;
    if (s.SaveDir.empty()) {
        bool driveA = false;
        for (const platform::Drive& d : platform::DriveTable()) driveA = driveA || d.Letter == 'A';
        s.SaveDir = driveA ? "A:\\" : s.DataDir;
    }
    for (std::string* dir : {&s.ProgramDir, &s.DataDir, &s.FormsDir, &s.ActionDir, &s.SaveDir})
        *dir = WithTrailingSeparator(*dir);
}

}  // namespace vora
