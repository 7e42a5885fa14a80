/*
 * Maintains the report definition: its columns, total fields, sort and page layout. Record view
 * keys and pull-down menus edit the same lists and sort settings in Program, and a definition can
 * be saved to or loaded from a .RPT file. Edits to the lists or the sort raise LayoutChanged, and
 * the status line is redrawn so that the current field's mark follows. The menu editors work on
 * field names, which are turned back into field numbers after each choice.
 */
#include "reports/report_def.h"

#include <algorithm>
#include <optional>

#include "calc/number_text.h"
#include "config/printer_setup.h"
#include "designer/list_editor.h"
#include "platform/files.h"
#include "program/program.h"
#include "record_view/field_entry.h"
#include "record_view/list_indicator.h"
#include "reports/report_setup_file.h"
#include "ui/file_picker.h"
#include "ui/file_services.h"
#include "ui/message_box.h"
#include "ui/note_text.h"
#include "ui/pick_list.h"
#include "ui/pull_down.h"

namespace vora {
namespace {

constexpr int MaxTotalLines = 26;  // lines the "Total" editor offers; Ctrl-F6 may add beyond them

bool IsField(const Program& p, int f) { return f >= 1 && f <= p.Fields.FieldCount; }

// Both settings go together: SetListSortKey starts from ActiveSort, so clearing ChosenSort alone
// would bring the old sort back at the next key press.
void ClearSort(ReportState& r) {
    r.ChosenSort = SortSetting{};
    r.ActiveSort = SortSetting{};
}

// Rows 23 and 24 again with `mark` as the list indicator; the cursor back in the field.
void RedrawStatus(Program& p, const std::string& mark) {
    p.Entry.ListMark = mark;
    // The mark is already worked out. A recompute would also drop the list markers that
    // SetListSortKey uses to put a field back in its place.
    p.Entry.RecomputeListMark = false;
    DrawPromptAndStatus(p);
    PlaceFieldCursor(p);
}

std::vector<std::string> NamesOf(const Program& p, const std::vector<int>& fields) {
    std::vector<std::string> names;
    for (int f : fields)
        if (IsField(p, f)) names.push_back(p.Fields.At(f).Name);
    return names;
}

// The names turned back into field numbers by exact comparison. Where two
// fields share a name, the one the line stood for stays; a name that
// matches no field leaves the old number in place.
std::vector<int> NumbersOf(const Program& p, const std::vector<std::string>& names, const std::vector<int>& old) {
    const FieldTable& t = p.Fields;
    std::vector<int> fields;
    for (size_t i = 0; i < names.size(); ++i) {
        // A line past the end of the old list gets 0, which is no field, so only its name can
        // place it; without a match it is dropped.
        const int was = i < old.size() ? old[i] : 0;
        if (IsField(p, was) && t.At(was).Name == names[i]) {
            fields.push_back(was);
            continue;
        }
        int found = 0;
        // The lowest matching number wins: with fields 2 and 4 both named Qty, a line that stood
        // for 4 stays 4, but an added Qty line becomes 2.
        for (int f = 1; f <= t.FieldCount && found == 0; ++f)
            if (t.At(f).Name == names[i]) found = f;
        if (found != 0) fields.push_back(found);
        else if (IsField(p, was)) fields.push_back(was);
    }
    return fields;
}

void FieldsMustBeSelected(Program& p) {
    std::string answer;
    MessageBox(p, "Fields must be selected first", answer, 0, BoxMode::Normal);
}

// "Sort": a column picked and its direction asked; both sort settings take it.
void ChooseSort(Program& p) {
    const FieldTable& t = p.Fields;
    const std::vector<std::string> names = NamesOf(p, t.ReportList);
    if (names.empty()) {
        FieldsMustBeSelected(p);
        return;
    }
    int longest = 0;
    for (const std::string& n : names) longest = std::max(longest, static_cast<int>(n.size()));
    // The window is centred on column 40: a longest name of 20 gives width 24, starting at column
    // 28. Three names make it 5 rows high, and 12 rows is the limit.
    const int width = std::max(longest + 4, 8);
    const int height = std::min(static_cast<int>(names.size()) + 2, 12);
    const uint8_t attr = p.Settings.TextAttr;
    OpenWindow(p, 4, std::max(40 - width / 2, 2), height, width, attr, attr, 1);
    WinTitle(p, 1, attr, "Sort");
    const PickResult result = PickList(p, names, 1, p.Settings.HighlightAttr);
    const int picked = result.Item;
    if (result.chosen() && picked <= static_cast<int>(names.size())) {
        std::string answer;
        MessageBox(p, "(A)scending or (D)escending order ", answer, 1, BoxMode::Capitals);
        if (answer == "A" || answer == "D") {
            const SortSetting sort{t.ReportList[static_cast<size_t>(picked - 1)], answer == "A"};
            p.Report.ChosenSort = sort;
            p.Report.ActiveSort = sort;
            p.Report.LayoutChanged = true;
        }
    }
    CloseWindow(p);
}

// The number typed at a prompt preset with `value`, by the leading-number rule.
int AskNumber(Program& p, const char* prompt, int value, int width) {
    std::string answer = std::to_string(value);
    MessageBox(p, prompt, answer, width, BoxMode::Normal);
    const long double n = ReadLeadingNumber(answer);
    // The limits are applied before the cast, because converting a value too large for an int is
    // undefined behaviour; 250000 becomes 100000.
    return n > 100000 ? 100000 : n < -100000 ? -100000 : static_cast<int>(n);
}

// Trailing blanks are stripped for editing and put back afterwards, so the result is exactly
// ReportTextWidth characters long.
std::string AskText(Program& p, const char* prompt, const std::string& text) {
    std::string answer = text;
    while (!answer.empty() && answer.back() == ' ') answer.pop_back();
    MessageBox(p, prompt, answer, ReportTextWidth, BoxMode::Normal);
    answer.resize(static_cast<size_t>(ReportTextWidth), ' ');
    return answer;
}

bool WriteSetup(Program& p, const std::string& name) {
    try {
        platform::WriteFileAtomic(name, ReportSetupText(CurrentReportSetup(p)));
        return true;
    } catch (const platform::IoError& e) {
        p.Console->Bell();
        NoteFailure(p, e);
        std::string answer;
        MessageBox(p, "Disk space or Write error", answer, 0, BoxMode::Normal);
        return false;
    }
}

}  // namespace

// An empty list stands for all fields in order. The test is on ReportList itself, so a list
// holding only markers gives no columns, and callers must allow for an empty result.
std::vector<int> ReportColumns(const Program& p) {
    std::vector<int> columns;
    for (int f : p.Fields.ReportList)
        if (IsField(p, f)) columns.push_back(f);
    if (p.Fields.ReportList.empty())
        for (int f = 1; f <= p.Fields.FieldCount; ++f) columns.push_back(f);
    return columns;
}

// Repeated presses take the current field round a cycle: blank, List, sorted up, sorted down,
// blank. There is one sort setting, so sorting on this field takes the sort away from any other.
Next SetListSortKey(Program& p) {
    const int f = p.Entry.CurrentField;
    if (!IsField(p, f)) return Next::Stay;
    FieldTable& t = p.Fields;
    ReportState& r = p.Report;
    r.LayoutChanged = true;
    r.ChosenSort = r.ActiveSort;
    const std::string mark = ListIndicator(p, f);
    if (mark == "List") {
        r.ChosenSort = {f, true};
    } else if (mark == SortUp) {
        r.ChosenSort = {f, false};
    } else {
        if (mark == SortDown) {
            // Out of the list, its place kept by a marker.
            std::replace(t.ReportList.begin(), t.ReportList.end(), f, f - ListMarkerOffset);
        } else {
            // A field taken out earlier returns to its marker: with columns 4, 7, 9, removing 7
            // and pressing again restores 4, 7, 9. Once DropMarkers has run, the field goes to the
            // end instead.
            auto marker = std::find(t.ReportList.begin(), t.ReportList.end(), f - ListMarkerOffset);
            if (marker != t.ReportList.end()) *marker = f;
            else t.ReportList.push_back(f);
        }
        // A field leaving the list gives up the sort too; a sort on another field stays.
        if (r.ActiveSort.Field == f) ClearSort(r);
    }
    // The status line is refreshed on the chosen sort field.
    if (r.ChosenSort.Field == f) r.ActiveSort = r.ChosenSort;
    RedrawStatus(p, ListIndicator(p, f));
    return Next::Stay;
}

Next UseDefaultListKey(Program& p) {
    p.Fields.ReportList = p.Fields.DefaultList;
    ClearSort(p.Report);
    p.Report.LayoutChanged = true;
    // The refresh must follow ClearSort, or the field could still show the arrow of the old sort.
    RedrawStatus(p, RefreshReportIndicators(p, p.Entry.CurrentField));
    return Next::Stay;
}

Next ClearListTotalKey(Program& p) {
    p.Fields.ReportList.clear();
    p.Fields.TotalList.clear();
    ClearSort(p.Report);
    p.Report.LayoutChanged = true;
    RedrawStatus(p, RefreshReportIndicators(p, p.Entry.CurrentField));
    return Next::Stay;
}

// Switches the current field in or out of the totals. The list mark does not depend on them, so
// the present one is reused and the markers in ReportList survive.
Next SetTotalKey(Program& p) {
    const int f = p.Entry.CurrentField;
    if (!IsField(p, f)) return Next::Stay;
    std::vector<int>& totals = p.Fields.TotalList;
    auto at = std::find(totals.begin(), totals.end(), f);
    if (at != totals.end()) totals.erase(at);
    else totals.push_back(f);
    p.Report.LayoutChanged = true;
    RedrawStatus(p, p.Entry.ListMark);
    return Next::Stay;
}

Next DefineReportCommand(Program& p) { return DefineReport(p, MenuPlace::Alone); }

Next DefineReport(Program& p, MenuPlace place) {
    FieldTable& t = p.Fields;
    ReportState& r = p.Report;
    // Markers must go before the names are taken: NumbersOf pairs name i with ReportList[i], and a
    // marker left in would shift the pairs.
    DropMarkers(t);
    if (t.ReportList.empty())
        for (int f = 1; f <= t.FieldCount; ++f) t.ReportList.push_back(f);
    std::vector<std::string> columns = NamesOf(p, t.ReportList);
    std::vector<std::string> totals = NamesOf(p, t.TotalList);
    const std::vector<std::string> items = {"Fields", "Sort", "Total"};
    int last = 1;
    OpenPullDown(p, items, 8, 5, 30);
    for (;;) {
        const int item = PullDownChoice(p, items, last, place).Item;
        if (item == 0) break;
        if (item == 1) {
            ListEditor(p, "Report fields:", ChooseFieldMode, columns, t.FieldCount);
        } else if (item == 2) {
            ChooseSort(p);
        } else if (columns.empty()) {
            FieldsMustBeSelected(p);
        } else {
            ListEditor(p, "Total fields:", ChooseFieldMode, totals, MaxTotalLines, t.FieldCount);
        }
        // Done after each choice, so that ChooseSort, which reads ReportList, sees the columns as
        // last edited.
        const std::vector<int> list = NumbersOf(p, columns, t.ReportList);
        const std::vector<int> totalList = NumbersOf(p, totals, t.TotalList);
        // A changed list makes the next report search again, as the keys do.
        if (list != t.ReportList || totalList != t.TotalList) r.LayoutChanged = true;
        t.ReportList = list;
        t.TotalList = totalList;
    }
    CloseWindow(p);
    // The lists or the sort may have changed for the field under the cursor, so its old mark
    // cannot be reused.
    p.Entry.RecomputeListMark = true;
    DrawPromptAndStatus(p);
    PlaceFieldCursor(p);
    return Next::Stay;
}

Next SaveSetupCommand(Program& p) {
    for (;;) {
        std::string answer;
        MessageBox(p, "Save as:", answer, 8, BoxMode::Capitals);
        if (answer.empty()) return Next::Stay;
        // Everything from the first dot on is replaced: SALES.OLD is saved as SALES.RPT.
        const std::string name = answer.substr(0, answer.find('.')) + ".RPT";
        if (CheckFileName(p, name)) continue;
        if (FileExists(name)) {
            std::string overwrite = "N";
            MessageBox(p, "File exists - Overwrite ? (y/N)", overwrite, 1, BoxMode::Capitals);
            if (overwrite != "Y") continue;
        }
        if (WriteSetup(p, name)) StatusNoteForNextKey(p, NoteNaming("Setup saved to ", name));
        return Next::Stay;
    }
}

Next LoadSetupCommand(Program& p) {
    const std::string cameFrom = platform::CurrentDirectory();
    std::string path = cameFrom;
    std::string picked;
    if (ChangeDirectory(p, "Current directory:", path)) {
        for (;;) {
            picked = FilePicker(p, "*.RPT", PickerAt(p, 4, 22));
            // An empty name or one ending in a slash is no file and ends the picking; a file that
            // does not exist rings the bell and opens the picker again.
            if (picked.empty() || picked.back() == '/' || picked.back() == '\\') {
                picked.clear();
                break;
            }
            picked = WithPatternExtension(picked, "*.RPT");
            if (FileExists(picked)) break;
            p.Console->Bell();
        }
    }
    // The file is read before the directory is put back, because the picked name may be relative
    // to the directory chosen above. Cancelling comes through here too, so the old directory is
    // also restored then.
    const auto text = picked.empty() ? std::nullopt : platform::ReadWholeFile(picked);
    platform::ChangeDirectory(cameFrom);
    if (picked.empty()) return Next::Stay;

    // Parsing fills a local setup, so a rejected file leaves the definition in use untouched. A
    // setup for 12 fields is refused when the datafile has 10.
    ReportSetup setup;
    std::string error;
    // Another datafile's setup, or a file that is not one, changes nothing.
    if (!text || !ParseReportSetup(*text, setup, error) || setup.FieldCount != p.Fields.FieldCount) {
        p.Console->Bell();
        return Next::Stay;
    }
    ApplyReportSetup(p, setup);
    p.Entry.RecomputeListMark = true;
    DrawPromptAndStatus(p);
    PlaceFieldCursor(p);
    return Next::Stay;
}

// Runs until item 0 comes back, and hands that outcome to the caller. With an empty print function
// the Print item does nothing.
MenuOutcome PrintSettingsMenu(Program& p, const std::function<void(Program&)>& print, MenuPlace place) {
    PageLayout& page = p.Report.Page;
    int last = 1;
    for (;;) {
        // The items show current values, so they are rebuilt and the menu reopened on each pass.
        // The blank after ON makes it as wide as OFF.
        std::string doubleSpace = "Doublespace    ";
        doubleSpace.replace(doubleSpace.size() - 3, 3, page.DoubleSpacing ? "ON " : "OFF");
        const std::vector<std::string> items = {"Print",
                                                "Header",
                                                "Footer",
                                                "Length : " + std::to_string(page.PageLength),
                                                "Width  : " + std::to_string(page.LineWidth),
                                                "Margin : " + std::to_string(page.LeftMargin),
                                                "Setprint",
                                                doubleSpace};
        OpenPullDown(p, items, 6, 10, 40);
        const MenuOutcome choice = PullDownChoice(p, items, last, place);
        CloseWindow(p);
        switch (choice.Item) {
            case 0: return choice;
            case 1:
                if (print) print(p);
                break;
            case 2: page.HeaderText = AskText(p, "Header:", page.HeaderText); break;
            case 3: page.FooterText = AskText(p, "Footer:", page.FooterText); break;
            case 4: {
                const int n = AskNumber(p, " Enter Page Length : ", page.PageLength, 3);
                // A length under 6 falls back to 60: typing 5 gives 60, while 6 is kept.
                page.PageLength = n < 6 ? 60 : n;
                break;
            }
            case 5: {
                const int n = AskNumber(p, " Enter Line width : ", page.LineWidth, 3);
                const std::vector<int> columns = ReportColumns(p);
                const int first = columns.empty() ? 0 : p.Fields.At(columns.front()).Width;
                // A width narrower than the first column falls back to 80: with a first column of
                // 30, typing 25 gives 80, while 30 is kept.
                page.LineWidth = n < std::max(first, 1) ? 80 : n;  // a width of 0 would leave no line
                break;
            }
            case 6: page.LeftMargin = std::max(AskNumber(p, " Enter Left Margin : ", page.LeftMargin, 2), 0); break;
            case 7: SetPrinterStyles(p, place); break;
            case 8: page.DoubleSpacing = !page.DoubleSpacing; break;
            default: break;
        }
    }
}

}  // namespace vora
