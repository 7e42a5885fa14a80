/*
 * Lists macros from the catalogue file in a window and turns the user's pick into a pending key.
 * The whole catalogue is read into memory and cut into fixed-size records; those that pass the
 * filters become lines holding the display text, key code and datafile name. The pick is both
 * returned and left in p.Keys, so the key is set before the caller sees the result. A missing
 * catalogue, an empty list or a cancelled pick returns a default MacroChoice.
 */
#include "macros/choose_macro.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "macros/macro_store.h"
#include "platform/files.h"
#include "program/program.h"
#include "ui/edit_field.h"
#include "ui/message_box.h"
#include "ui/pick_list.h"

namespace vora {
namespace {

constexpr size_t MaxLines = 26;

std::string Trimmed(std::string_view s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return "";
    return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

// Reads the code from columns 18 to 21. Digits are taken up to the first other character, so " 59
// " gives 59; a blank field or a value such as 300 gives -1.
int CodeOf(std::string_view record) {
    const std::string text = Trimmed(record.substr(18, 4));
    int code = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), code);
    return ec == std::errc() && code >= 0 && code <= 255 ? code : -1;
}

struct Line {
    std::string Text;
    int Code;
    std::string Datafile;
};

}  // namespace

MacroChoice ChooseMacro(Program& p, MacroScope scope) {
    ShowCursor(p, false);
    const auto bytes = platform::ReadWholeFile(CatalogueName);
    if (!bytes) {
        std::string answer;
        MessageBox(p, "MACROS.QBX file not found !", answer, 0, BoxMode::Normal);
        return {};
    }
    const FieldTable& t = p.Fields;
    const std::string open = scope == MacroScope::OpenDatafile ? CatalogueDatafileName(p) : "";
    std::vector<Line> lines;
    // A partial record at the end is not read, and the limit counts accepted lines, not records
    // passed over.
    for (size_t at = 0; at + CatalogueRecordSize <= bytes->size() && lines.size() < MaxLines;
         at += CatalogueRecordSize) {
        const std::string_view record = std::string_view(*bytes).substr(at, CatalogueRecordSize);
        const std::string name = Trimmed(record.substr(0, 8));
        if (name.empty() || name.find_first_not_of('\0') == std::string::npos) continue;  // a free record
        // The whole name: CLIENT's list does not take in CLIENTS's macros.
        if (!open.empty() && ToCapitals(name) != open) continue;
        const int code = CodeOf(record);
        if (code <= 0) continue;
        // With no macros in the field table, this filter is off.
        if (t.MacroCount > 0 && FindMacro(t, static_cast<uint8_t>(code)) == 0) continue;
        std::string text = std::string(record.substr(0, 8)) + " " + std::string(record.substr(8, 10)) + " " +
                           std::string(record.substr(22));
        std::string datafile(record.substr(0, 8));
        datafile.erase(std::remove(datafile.begin(), datafile.end(), ' '), datafile.end());
        lines.push_back({std::move(text), code, std::move(datafile)});
    }
    if (lines.empty()) return {};

    const Settings& s = p.Settings;
    // Three lines give 5 here; from twelve lines on it stays at 14.
    OpenWindow(p, 4, 2, std::min(static_cast<int>(lines.size()) + 2, 14), 79, s.TextAttr, s.TextAttr, 1);
    WinTitle(p, 1, s.TextAttr, "Choose a Macro to run or press ESCape:");
    std::vector<std::string> items;
    for (const Line& l : lines) items.push_back(l.Text);
    const PickResult picked = PickList(p, items, 1, s.HighlightAttr);
    CloseWindow(p);
    const int choice = picked.Item;
    if (!picked.chosen() || choice > static_cast<int>(lines.size())) {
        p.Keys.PendingKey = false;
        return {};
    }
    // The picked item counts from 1, the vector from 0.
    const Line& l = lines[static_cast<size_t>(choice - 1)];
    p.Keys.Pending = Ext(static_cast<uint8_t>(l.Code));
    p.Keys.PendingKey = true;
    return {true, static_cast<uint8_t>(l.Code), l.Datafile};
}

}  // namespace vora
