/*
 * Lets the user pick a file from a window, walking through directories and drives on the way. Each
 * turn of the loop lists the current directory, shows the list and acts on the answer: a directory
 * or drive leads to another turn, anything else ends the loop. The current directory is shared by
 * all these steps and changes as the user moves, so the picked name is made into a full path
 * before the starting directory is restored.
 */
#include "ui/file_picker.h"

#include <algorithm>
#include <vector>

#include "platform/files.h"
#include "ui/edit_field.h"
#include "ui/file_services.h"
#include "ui/message_box.h"
#include "ui/pick_list.h"
#include "ui/screen_context.h"

namespace vora {
namespace {

// Puts the directory that was current back, however the picker ends.
class DirectoryKeeper {
public:
    DirectoryKeeper() : Saved_(platform::CurrentDirectory()) {}
    ~DirectoryKeeper() { platform::ChangeDirectory(Saved_); }
    // A copy would change the directory once more when it is destroyed, perhaps in the middle of
    // the picker's work.
    DirectoryKeeper(const DirectoryKeeper&) = delete;
    DirectoryKeeper& operator=(const DirectoryKeeper&) = delete;

private:
    std::string Saved_;
};

// One line of the list: what is shown, and the name it stands for.
struct Entry {
    std::string Shown;
    std::string Name;  // a file name, a directory name ending in "/", or a drive "A:"
};

// Lists files first, then directories, then the drives other than the current one. The result is
// empty when there are neither files nor directories, even if other drives exist.
std::vector<Entry> CollectEntries(std::string_view pattern) {
    std::vector<Entry> files, dirs;
    FindBuffer found;
    for (int code = DosFindFirst("*.*", platform::AttrDirectory, found); code == DosFound;
         code = DosFindNext(found)) {
        // The attribute must be the directory bit alone, so a directory carrying a further bit is
        // left out. ".." passes, which gives the user the way up.
        if (found.Attribute == platform::AttrDirectory && found.Name != ".")
            dirs.push_back({found.Name + "/", found.Name + "/"});
    }
    const bool allFiles = pattern == "*.*";
    for (int code = DosFindFirst(pattern, platform::AttrArchive, found); code == DosFound;
         code = DosFindNext(found)) {
        if (allFiles) {
            files.push_back({PadName(found.Name), found.Name});
        } else {
            // The extension is the pattern's; only the name before the last "." is listed.
            std::string base = found.Name.substr(0, found.Name.rfind('.'));
            std::string shown = base;
            // With "*.SCR", "REPORT.SCR" is shown as "REPORT" padded to 8 characters and stands
            // for "REPORT"; WithPatternExtension can put the extension back.
            if (shown.size() < 8) shown.resize(8, ' ');
            files.push_back({shown, base});
        }
    }
    if (files.empty() && dirs.empty()) return {};
    std::vector<Entry> list = std::move(files);
    list.insert(list.end(), dirs.begin(), dirs.end());
    std::string drives = DriveList(), current = CurrentDriveSpec();
    // The drive list is read two characters at a time: "A:C:D:" with "C:" current adds "A:" and
    // "D:".
    for (size_t i = 0; i + 1 < drives.size(); i += 2) {
        std::string drive = drives.substr(i, 2);
        if (drive != current) list.push_back({drive, drive});
    }
    return list;
}

std::string WithoutBlanksAndStars(std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '*'; });
    return text;
}

bool EndsWithSeparator(const std::string& s) { return !s.empty() && (s.back() == '/' || s.back() == '\\'); }

// Opens the list window; its title is the directory, cut from the left to fit.
void OpenPickerWindow(ScreenContext& p, const std::string& dir, size_t count, const FilePickerOptions& o) {
    const int row = o.Row, col = o.Col, maxHeight = o.MaxHeight;
    const uint8_t frameAttr = o.FrameAttr;
    // Two rows are added to the entries: 30 entries ask for 32 rows, and with a MaxHeight of 20
    // the window gets 20 and the " more " title.
    int listHeight = static_cast<int>(count) + 2;
    int height = listHeight <= maxHeight ? listHeight : maxHeight;
    int width = std::max(static_cast<int>(dir.size()) + 3, 16);
    width = std::min(width, platform::ScreenCols - col + 1);
    OpenWindow(p, row, col, height, width, o.TextAttr, frameAttr, o.Style, o.ShadowAttr, o.ShadowType, o.Explode);
    size_t room = static_cast<size_t>(std::max(width - 3, 0));
    // The end of the path is kept, as it names the directory itself: a width of 20 leaves room for
    // the last 17 characters.
    WinTitle(p, 1, frameAttr, dir.size() > room ? dir.substr(dir.size() - room) : dir);
    if (listHeight > height) WinTitle(p, 5, frameAttr, " more ");
}

}  // namespace

std::string FilePicker(ScreenContext& p, std::string_view pattern, const FilePickerOptions& options) {
    // Declared first so that it is destroyed last, after the return value has been worked out in
    // the directory the picker stood in.
    DirectoryKeeper keeper;
    std::string name;
    for (;;) {
        name.clear();
        std::vector<Entry> entries = CollectEntries(pattern);
        // No window is open yet, so this way out needs no CloseWindow.
        if (entries.empty()) break;
        std::vector<std::string> shown;
        for (const Entry& e : entries) shown.push_back(e.Shown);

        OpenPickerWindow(p, platform::CurrentDirectory(), entries.size(), options);
        const PickResult result = PickList(p, shown, 1, options.HighlightAttr);
        MoveCursor(p, 21, 1);
        ShowCursor(p, false);
        const int count = static_cast<int>(entries.size());
        // Item counts from 1, the entries from 0.
        if (result.chosen() && result.Item <= count) name = entries[static_cast<size_t>(result.Item - 1)].Name;

        if (result.End == PickResult::End::Add || result.End == PickResult::End::Insert) {
            // Insert offers the item's own name for editing, stripped of its padding; Add starts
            // with an empty line.
            const int item = result.End == PickResult::End::Insert ? result.Item : 0;
            std::string typed = item >= 1 && item <= count ? WithoutBlanksAndStars(shown[static_cast<size_t>(item - 1)]) : "";
            MessageBox(p, " Enter filename : ", typed, 60, BoxMode::Capitals);
            name = WithoutBlanksAndStars(typed);
            if (!name.empty() && !EndsWithSeparator(name) && !FileExists(name)) {
                // A typed name that does not exist is tried with the pattern's last four
                // characters: "REPORT" under "*.SCR" becomes "REPORT.SCR". If that is not found
                // either, the name is dropped and the picker ends without one.
                name += pattern.size() >= 4 ? pattern.substr(pattern.size() - 4) : pattern;
                if (!FileExists(name)) name.clear();
            }
        }

        if (EndsWithSeparator(name)) {
            // The separator only marks the entry as a directory and is taken off before the
            // change. The window is closed because the next turn opens one sized for the new list.
            name.pop_back();
            ChangeDirectory(p, " New Drive/directory : ", name);
            CloseWindow(p);
            continue;
        }
        if (!name.empty() && name.back() == ':') {
            // An unreadable drive is never entered: the current one stays.
            std::string drive = name;
            // DiskSize is given the drive as a number with A as 1, so "C:" asks for 3.
            if (DiskSize(ToCapital(drive[0]) - 'A' + 1) >= 0) ChangeDirectory(p, " New Drive/directory : ", drive);
            CloseWindow(p);
            continue;
        }
        CloseWindow(p);
        break;
    }
    // A typed name with a directory is taken as it stands only when it is
    // absolute: a relative one belongs to the directory the picker stood in,
    // which is no longer current once the start directory is restored.
    bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':'));
    return absolute ? name : FullPath(name);
}

FilePickerOptions PickerAt(const ScreenContext& p, int row, int col) {
    const ScreenSettings& s = p.Settings;
    FilePickerOptions o;
    o.Row = row;
    o.Col = col;
    // Text, frame and shadow share one colour; options not set here keep their defaults.
    o.TextAttr = o.FrameAttr = o.ShadowAttr = s.TextAttr;
    o.HighlightAttr = s.HighlightAttr;
    return o;
}

// The name with the extension wins if it exists or if neither name does. Only when the picked name
// alone exists is it returned unchanged, so a typed "A.SCR" does not turn into "A.SCR.SCR".
std::string WithPatternExtension(const std::string& picked, std::string_view pattern) {
    if (pattern == "*.*") return picked;
    const size_t star = pattern.find('*');
    const std::string withExtension = picked + std::string(star == std::string_view::npos ? pattern : pattern.substr(star + 1));
    return FileExists(withExtension) || !FileExists(picked) ? withExtension : picked;
}

std::string PickDatafile(ScreenContext& p) { return FilePicker(p, "*.SCR", PickerAt(p, 6, 19)); }

}  // namespace vora
