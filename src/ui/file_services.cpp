/*
 * Puts DOS-like search, path and drive calls on top of the platform layer, which does the actual
 * directory and disk work. A search fetches its list of matches when it starts and then steps
 * through it in the caller's FindBuffer, so nothing is kept here between calls. Drive letters are
 * turned into host roots through the drive table, an empty root standing for an unmapped drive.
 * The functions taking a ScreenContext also talk to the user: one asks until a directory can be
 * entered, the other reports a name that cannot be written.
 */
#include "ui/file_services.h"

#include <algorithm>

#include "platform/disk.h"
#include "platform/files.h"
#include "platform/name_probe.h"
#include "ui/edit_field.h"
#include "ui/message_box.h"
#include "ui/note_text.h"
#include "ui/screen_context.h"

namespace vora {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }


// Characters DOS refuses in a file name (the directory part is the host's business).
bool AcceptableFileName(std::string_view name) {
    size_t sep = name.find_last_of("/\\");
    std::string_view last = sep == std::string_view::npos ? name : name.substr(sep + 1);
    // "C:A.SCR" is judged as "A.SCR"; a colon anywhere else is refused below. Nothing left, as
    // from "C:" or "DATA/", is no file name.
    if (sep == std::string_view::npos && last.size() >= 2 && last[1] == ':') last.remove_prefix(2);
    if (last.empty()) return false;
    for (unsigned char c : last)
        if (c < 32 || std::string_view("\"*+,:;<=>?[]|").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    return true;
}

// The host root of a mapped drive letter, or empty.
std::string DriveRoot(char letter) {
    for (const platform::Drive& d : platform::DriveTable())
        if (d.Letter == letter) return d.Root;
    return {};
}

std::string DriveRootByNumber(int drive) {
    if (drive == 0) return ".";
    if (drive < 1 || drive > 26) return {};
    // Drive 3 gives 'A' + 3 - 1 = 'C'.
    return DriveRoot(static_cast<char>('A' + drive - 1));
}

// Enters a drive, a directory or both; nothing changes when any part fails.
bool EnterDirectory(std::string target) {
    if (target.size() >= 2 && target[1] == ':') {
        if (DriveRoot(ToCapital(target[0])).empty()) return false;
        if (target.size() == 2) target += '/';
    }
    return platform::ChangeDirectory(target);
}

}  // namespace

int DosFindFirst(std::string_view pattern, uint8_t attributes, FindBuffer& buffer) {
    buffer.Entries = platform::SearchDirectory(pattern, attributes);
    // A buffer may be used again for a new search: its position goes back to the start and its
    // entries are replaced.
    buffer.Next = 0;
    if (buffer.Entries.empty()) {
        buffer.Attribute = 0;
        buffer.Name.clear();
        return DosFileNotFound;
    }
    return DosFindNext(buffer);
}

int DosFindNext(FindBuffer& buffer) {
    // At the end, Attribute and Name still hold the last match.
    if (buffer.Next >= buffer.Entries.size()) return DosNoMoreFiles;
    const platform::DirEntry& e = buffer.Entries[buffer.Next++];
    buffer.Attribute = e.Attribute;
    buffer.Name = e.Name;
    return DosFound;
}

bool FileExists(std::string_view name) {
    FindBuffer buffer;
    return DosFindFirst(name, platform::AttrArchive, buffer) == DosFound;
}

std::string FullPath(std::string_view name) {
    std::string dir = platform::CurrentDirectory();
    if (dir.empty() || !IsSeparator(dir.back())) dir += '/';
    return dir + std::string(name);
}

PathParts SplitPath(std::string_view path) {
    PathParts parts;
    size_t sep = path.find_last_of("/\\");
    std::string_view rest = path;
    if (sep != std::string_view::npos) {
        parts.Directory = path.substr(0, sep + 1);
        rest = path.substr(sep + 1);
    }
    // The first dot splits: "D/A.B.C" gives "D/", "A" and ".B.C". Without a dot, substr(0, npos)
    // takes the whole rest as Base.
    size_t dot = rest.find('.');
    parts.Base = rest.substr(0, dot);
    if (dot != std::string_view::npos) parts.Extension = rest.substr(dot);
    return parts;
}

std::string PadName(std::string_view name) {
    size_t dot = name.find('.');
    std::string base(name.substr(0, dot));
    std::string ext(dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1));
    // Short parts are filled and long ones are not cut: "AB.C" comes out 12 characters long, a
    // base over 8 makes it longer.
    if (base.size() < 8) base.resize(8, ' ');
    if (ext.size() < 3) ext.resize(3, ' ');
    return base + "." + ext;
}

int CurrentDrive() {
    char letter = platform::CurrentDriveLetter();
    return letter == 0 ? -1 : letter - 'A';
}

std::string CurrentDriveSpec() {
    char letter = platform::CurrentDriveLetter();
    return letter == 0 ? std::string() : std::string{letter, ':'};
}

std::string DriveList() {
    std::string letters;
    for (const platform::Drive& d : platform::DriveTable())
        if (letters.find(d.Letter) == std::string::npos) letters += d.Letter;
    std::sort(letters.begin(), letters.end());
    std::string list;
    for (char letter : letters) list += std::string{letter, ':'};
    return list;
}

bool ChangeDirectory(ScreenContext& p, std::string_view prompt, std::string& path) {
    for (;;) {
        if (path.empty()) MessageBox(p, prompt, path, 67, BoxMode::Capitals);
        if (path.empty()) return false;
        // One trailing separator goes, but a lone "/" stays the root. "C:/" shrinks to "C:" here
        // and EnterDirectory puts the "/" back.
        if (path.size() > 1 && IsSeparator(path.back())) path.pop_back();
        if (EnterDirectory(path)) return true;
        // An empty path is what brings up the prompt on the next pass, so a path that failed must
        // not stay.
        path.clear();  // ask again
    }
}

bool CheckFileName(ScreenContext& p, std::string_view name) {
    bool failed = !AcceptableFileName(name);
    // A name refused by its characters is never probed, so nothing is touched on disk for it.
    if (!failed) {
        try {
            platform::ProbeWritableName(name);
        } catch (const platform::IoError& e) {
            NoteFailure(p, e);
            failed = true;
        }
    }
    if (failed) {
        std::string answer;
        MessageBox(p, "File Create/Naming Error ! ", answer, 0, BoxMode::Normal);
    }
    return failed;
}

int64_t DiskSize(int drive) {
    std::string root = DriveRootByNumber(drive);
    return root.empty() ? -1 : platform::DiskFiguresFor(root).Total;
}

int64_t DiskFree(int drive) {
    std::string root = DriveRootByNumber(drive);
    return root.empty() ? -1 : platform::DiskFiguresFor(root).Free;
}

std::string DosVersion() { return platform::SystemVersion(); }

}  // namespace vora
