/*
 * Collects the records that match the query into a report, sorts and totals them, and runs the
 * full-screen window for browsing, editing and sending out the result. ProduceReport builds the
 * report aside and moves it into p.Report.Last, the one copy that the window, its menu and Del
 * then work on. It holds record numbers, not record text, so lines are fetched through PeekRecord
 * whenever they are drawn. Both commands go through ReportSession, which handles a failing read;
 * showing again falls back to producing when CanShowAgain refuses.
 */
#include "reports/report_production.h"

#include <algorithm>

#include "calc/number_text.h"
#include "datafile/record_file.h"
#include "dates/dates.h"
#include "forms/form_fill.h"
#include "interchange/export.h"
#include "platform/files.h"
#include "program/program.h"
#include "record_view/field_entry.h"
#include "record_view/list_indicator.h"
#include "record_view/record_screen.h"
#include "reports/report_def.h"
#include "reports/report_lines.h"
#include "reports/report_output.h"
#include "reports/report_sort.h"
#include "search/query.h"
#include "search/search.h"
#include "ui/menus.h"
#include "ui/message_box.h"
#include "ui/note_text.h"
#include "ui/pull_down.h"

namespace vora {
namespace {

constexpr int ShownLines = 16;  // report lines on rows 4 to 19
constexpr int ScreenWidth = 80;

// A message box left open until the scope ends.
struct OpenBox {
    Program& P;
    OpenBox(Program& prog, const std::string& text) : P(prog) {
        std::string none;
        MessageBox(P, text, none, 0, BoxMode::LeaveOpen);
        FlushScreen(P, false);
    }
    // Runs when an exception passes through as well, so a failed scan or sort does not leave its
    // box on the screen.
    ~OpenBox() { CloseWindow(P); }
    OpenBox(const OpenBox&) = delete;
    OpenBox& operator=(const OpenBox&) = delete;
};

void Tell(Program& p, const std::string& text) {
    std::string answer;
    MessageBox(p, text, answer, 0, BoxMode::Normal);
}

// Cuts as well as pads, so the result has exactly `width` characters.
std::string Fitted(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

// The part of `line` shown from character `first` (1-based), 80 wide.
std::string Shown(const std::string& line, int first) {
    // A 60-character line shown from character 5 gives its last 56 characters and 24 blanks. A
    // start past the end gives a blank row, which still covers what was drawn there before.
    const size_t from = static_cast<size_t>(std::max(first, 1) - 1);
    return Fitted(from < line.size() ? line.substr(from, ScreenWidth) : std::string(), ScreenWidth);
}

bool CanShowAgain(Program& p) {
    SearchState& s = p.Search;
    // The query has to be built before its description can be compared with the one the report was
    // made for.
    if (!s.ClausesBuilt) EditQuery(p, QueryBuildOnly);
    const ProducedReport& last = p.Report.Last;
    // A kept report serves only while query, layout and record count are those it was made with
    // and no replace is active. The test for an empty RecOrder matters to the window, which
    // indexes it by Selected without checking.
    return last.Made && !last.RecOrder.empty() && last.Query == s.QueryDescription && !p.Report.LayoutChanged &&
           s.ReplaceState == ReplaceMode::None && last.DatafileRecords == CountRecords(p) - 1;
}

// Sorts the collected records on the active sort field.
void SortCollected(Program& p, ProducedReport& r, std::vector<std::string> keys) {
    // keys[i] belongs to RecOrder[i], so both must have been filled in step. With fewer than two
    // records there is nothing to order and no box is shown.
    const SortSetting sort = p.Report.ActiveSort;
    if (r.RecOrder.size() < 2) return;
    OpenBox box(p, "Sorting" + NumberToText(static_cast<long double>(r.RecOrder.size())) + " records..." +
                       " 0   percent done.  ");
    SortRecordsByKeys(p, r.RecOrder, std::move(keys), sort.Ascending, IsDateField(p.Fields, sort.Field));
}

// Collects, totals and sorts a new report into p.report.Last. False when no
// record passed (the user has been told).
bool ProduceReport(Program& p) {
    FieldTable& t = p.Fields;
    ReportState& rs = p.Report;
    SearchState& s = p.Search;
    // Filled as a local, so p.Report.Last is replaced only once the new report is complete or
    // known to be empty.
    ProducedReport r;
    {
        OpenBox box(p, "Formatting the report...");
        rs.ActiveSort.Field = rs.ChosenSort.Field;
        // The filled list stays in the field table, so the fields count as listed after the report
        // too.
        if (t.ReportList.empty())
            for (int f = 1; f <= t.FieldCount; ++f) t.ReportList.push_back(f);
        if (!s.ClausesBuilt) EditQuery(p, QueryBuildOnly);
        // Each production puts the query in the header and blanks the footer, replacing whatever
        // texts stood there.
        rs.Page.HeaderText = Fitted(s.QueryDescription, ReportTextWidth);
        rs.Page.FooterText = std::string(ReportTextWidth, ' ');
        r.Separator = ReportSeparator(p.Settings);
        r.Columns = LayColumns(t, ReportColumns(p));
        // Needs the separator and columns set just above; BuildSummaryLines later pads to this
        // line's length.
        r.HeadingLine = ColumnHeaderLine(t, r);
        r.TotalColumns = LayColumns(t, t.TotalList);
        r.ReportTotals.assign(r.TotalColumns.size(), 0.0);
        r.Query = s.QueryDescription;
        // From here on only a later layout change keeps CanShowAgain from reusing the report.
        rs.LayoutChanged = false;
    }
    const int sortField = rs.ActiveSort.Field;
    // A sort field outside the table means no sorting: no keys are gathered and the records stay
    // in datafile order.
    const bool sorting = sortField >= 1 && sortField <= t.FieldCount;
    // The field is known to be in range here, so LayColumns returns exactly one column and
    // sortSlice[0] exists whenever `sorting` is true.
    const std::vector<ReportColumn> sortSlice = sorting ? LayColumns(t, {sortField}) : std::vector<ReportColumn>{};
    std::vector<std::string> keys;
    {
        OpenBox box(p, SearchingMessage(s.QueryDescription));
        // The same expression as in CanShowAgain, which compares the two counts.
        r.DatafileRecords = CountRecords(p) - 1;
        r.RecOrder.reserve(static_cast<size_t>(std::max(r.DatafileRecords, 0)));
        for (int n = 1; n <= r.DatafileRecords; ++n) {
            const std::string_view record = PeekRecord(p, n);
            // An empty record ends the scan early; DatafileRecords keeps the full count for the
            // summary.
            if (record.empty()) break;
            if (!MatchRecord(p, record)) continue;
            AddToTotals(r, record, 1);
            r.RecOrder.push_back(n);
            // The key is copied into a string of its own, as `record` is only a view. A record too
            // short to reach the sort field gets an empty key, which keeps the keys in step with
            // RecOrder.
            if (sorting) {
                const size_t at = static_cast<size_t>(sortSlice[0].Start);
                keys.emplace_back(at < record.size() ? record.substr(at, static_cast<size_t>(sortSlice[0].Width))
                                                     : std::string_view{});
            }
        }
    }
    // The empty report is stored without Made being set, so asking to show it again searches anew.
    if (r.RecOrder.empty()) {
        rs.Last = std::move(r);
        Tell(p, " No matching records ! - Press any key. ");
        return false;
    }
    if (sorting) SortCollected(p, r, std::move(keys));
    BuildSummaryLines(r, t);
    r.Made = true;
    rs.Last = std::move(r);
    return true;
}

// Heading, report lines, summary and totals are all cut at the same FirstColumn, so they scroll
// sideways together. The header, footer and key help stay in place.
void DrawReportWindow(Program& p) {
    const ProducedReport& r = p.Report.Last;
    const Settings& s = p.Settings;
    ShowCursor(p, false);
    PutText(p, 1, 1, Fitted(p.Report.Page.HeaderText, ScreenWidth), s.TextAttr);
    PutText(p, 2, 1, Shown(r.HeadingLine, r.FirstColumn), s.HighlightAttr);
    PutText(p, 3, 1, std::string(ScreenWidth, ' '), s.TextAttr);
    const int total = static_cast<int>(r.RecOrder.size());
    for (int row = 0; row < ShownLines; ++row) {
        // Rows beyond the last record are drawn blank, which clears lines left from an earlier
        // drawing.
        const int at = r.FirstShown + row;
        std::string line;
        if (at < total) line = ReportLine(r, PeekRecord(p, r.RecOrder[static_cast<size_t>(at)]));
        PutText(p, 4 + row, 1, Shown(line, r.FirstColumn), at == r.Selected ? s.HighlightAttr : s.TextAttr);
    }
    PutText(p, 20, 1, Shown(r.Summary, r.FirstColumn), s.TextAttr);
    PutText(p, 21, 1, Shown(r.FldLine, r.FirstColumn), s.TextAttr);
    PutText(p, 22, 1, Shown(r.TotLine, r.FirstColumn), s.TextAttr);
    PutText(p, 23, 1, Shown(r.AvgLine, r.FirstColumn), s.TextAttr);
    PutText(p, 24, 1, Fitted(p.Report.Page.FooterText, ScreenWidth), s.TextAttr);
    PutText(p, 25, 1, Fitted(" F10 - Menu   ESC - Quit", ScreenWidth), s.TextAttr);
}

// The 1-based character at which each column starts.
std::vector<int> ColumnStarts(const ProducedReport& r) {
    std::vector<int> starts;
    int at = 1;
    for (const ReportColumn& c : r.Columns) {
        starts.push_back(at);
        at += c.Width + static_cast<int>(r.Separator.size());
    }
    return starts;
}

void MoveSelection(ProducedReport& r, int selected, int firstShown) {
    const int total = static_cast<int>(r.RecOrder.size());
    r.Selected = std::clamp(selected, 0, std::max(total - 1, 0));
    r.FirstShown = std::clamp(firstShown, 0, std::max(total - ShownLines, 0));
    if (r.Selected < r.FirstShown) r.FirstShown = r.Selected;
    if (r.Selected >= r.FirstShown + ShownLines) r.FirstShown = r.Selected - ShownLines + 1;
}

// The first shown character for a scrolling key; unchanged for other keys.
int ScrolledColumn(const ProducedReport& r, uint8_t scan) {
    const int width = static_cast<int>(ReportLineWidth(r));
    const int lastStart = std::max(width - (ScreenWidth - 1), 1);  // the last 80 characters
    const int first = r.FirstColumn;
    const std::vector<int> starts = ColumnStarts(r);
    switch (scan) {
        case key::Left: {
            int to = 1;
            // The starts ascend, so the last one below `first` is the nearest column to the left.
            for (int s : starts)
                if (s < first) to = s;
            return to;
        }
        case key::Right: {
            const auto next = std::upper_bound(starts.begin(), starts.end(), first);
            // With starts 1, 12 and 33 and a last start of 21, Right from 12 goes to 21 rather
            // than 33. The std::max after it keeps the key from ever moving left.
            const int to = std::min(next == starts.end() ? first : *next, lastStart);
            return std::max(to, first);
        }
        case key::CtrlLeft: return std::max(first - 1, 1);
        case key::CtrlRight: return width - first + 1 > ScreenWidth ? first + 1 : first;
        case key::CtrlHome: return 1;
        case key::CtrlEnd: return lastStart;
        default: return first;
    }
}

// Del: the selected record leaves this report (never the datafile).
void DropSelected(Program& p) {
    ProducedReport& r = p.Report.Last;
    // The last record cannot be dropped, so RecOrder stays non-empty while the window is open.
    if (r.RecOrder.size() <= 1) return;
    const auto at = r.RecOrder.begin() + r.Selected;
    // Subtracted before the erase, which invalidates `at`.
    AddToTotals(r, PeekRecord(p, *at), -1);
    r.RecOrder.erase(at);
    r.Edited = true;
    // The count, percentage and averages all depend on the number of records left.
    BuildSummaryLines(r, p.Fields);
    // Same position, so the record that followed becomes the selected one; after dropping the
    // bottom line the clamp selects the new last.
    MoveSelection(r, r.Selected, r.FirstShown);
}

void SaveReport(Program& p) {
    std::string name = p.Settings.SaveDir;
    MessageBox(p, " Save to: ", name, 67, BoxMode::Capitals);
    if (name.empty()) return;
    bool overwrite = false;
    if (!AskAppendOverwrite(p, name, overwrite)) return;
    // On failure OutputReport has already told the user, so nothing is added here.
    if (OutputReport(p, name, overwrite)) StatusNoteForNextKey(p, NoteNaming("Report saved to ", name));
}

void ReportMenu(Program& p) {
    const Settings& s = p.Settings;
    // Only "Print" has a pull-down; walking from it onto "Save" or "Formfill"
    // starts that item, after which the bar waits.
    MenuBarWidget bar({"Save", "Print", "Formfill", "Export"}, AllEnabled(4), s.HighlightAttr, s.HighlightAttr, true,
                      5, 1);
    OpenWindow(p, 1, 1, 3, ScreenWidth, s.TextAttr, s.TextAttr, 1);
    for (;;) {
        // Save, Print and Export come back to the bar; item 0 and the form fill leave it, both
        // through the CloseWindow at the end.
        const int item = MenuBar(p, bar).Item;
        if (item == 0) break;
        if (item == 3) {
            // The form fill draws screens of its own: the report is drawn afresh after it.
            FormFillRecords(p, ReportRecords(p), MenuPlace::UnderBar);
            break;
        }
        switch (item) {
            case 1: SaveReport(p); break;
            case 2:
                bar.PullDownEnded(PrintSettingsMenu(
                    p,
                    [](Program& q) {
                        if (OutputReport(q, q.Settings.Printer, false))
                            StatusNoteForNextKey(q, NoteNaming("Report sent to ", q.Settings.Printer));
                    },
                    MenuPlace::UnderBar));
                break;
            // Exports the records in the report's order, without those dropped by Del.
            case 4: ExportRecordSet(p, p.Report.Last.RecOrder, ReportColumns(p)); break;
            default: break;
        }
    }
    CloseWindow(p);
}

// Back on the data entry screen with the record it showed, edits and all.
Next BackToRecord(Program& p) {
    ClearScreen(p, p.Settings.TextAttr);
    DrawRecordScreen(p);
    EnterFirstField(p);
    return Next::Stay;
}

// The report window until Enter, Esc or Alt-F4.
Next RunReportWindow(Program& p) {
    // A reference, so records dropped by DropSelected are gone at the next drawing.
    ProducedReport& r = p.Report.Last;
    ClearScreen(p, p.Settings.TextAttr);
    for (;;) {
        DrawReportWindow(p);
        const KeyPair k = GetKey(p);
        if (k.First == key::Esc) return BackToRecord(p);
        if (k.First == key::Enter) {
            // Read before the data entry screen comes back, while the selection is at hand.
            const int chosen = r.RecOrder[static_cast<size_t>(r.Selected)];
            BackToRecord(p);
            // Moving off the record on screen asks about its unsaved edits first.
            if (!AskSaveBeforeLeaving(p)) return Next::Stay;
            // The new number must be set before ReadCurrentRecord, which takes no record number of
            // its own.
            p.Records.CurrentRecord = chosen;
            ReadCurrentRecord(p);
            return Next::TopOfLoop;
        }
        // Keys handled below arrive with First 0 and their scan code in Second; other characters
        // are ignored.
        if (k.First != 0) continue;
        switch (k.Second) {
            case key::AltF4: return BackToRecord(p);
            case key::Up: MoveSelection(r, r.Selected - 1, r.FirstShown); break;
            case key::Down: MoveSelection(r, r.Selected + 1, r.FirstShown); break;
            case key::PgUp: MoveSelection(r, r.Selected - ShownLines, r.FirstShown - ShownLines); break;
            case key::PgDn: MoveSelection(r, r.Selected + ShownLines, r.FirstShown + ShownLines); break;
            case key::Home: MoveSelection(r, 0, 0); break;
            // The record count as first line is past the end on purpose: MoveSelection clamps it
            // to the last full window, 24 for 40 records.
            case key::End: MoveSelection(r, static_cast<int>(r.RecOrder.size()) - 1, static_cast<int>(r.RecOrder.size())); break;
            case key::Del: DropSelected(p); break;
            case key::F10: ReportMenu(p); break;
            // Keys that do not scroll give back the present column, so unknown keys change
            // nothing.
            default: r.FirstColumn = ScrolledColumn(r, k.Second); break;
        }
    }
}

// A report made or shown again, in the window; a failing read of the record
// file ends it with " Disk/File Error " on the data entry screen.
Next ReportSession(Program& p, bool showAgain) {
    // Windows opened after this point, such as the report menu's, are closed down to this depth
    // when a read fails.
    const int depth = p.Screen.Depth;
    try {
        if (showAgain && CanShowAgain(p)) return RunReportWindow(p);
        if (!ProduceReport(p)) return BackToRecord(p);
        return RunReportWindow(p);
    } catch (const platform::IoError& e) {
        while (p.Screen.Depth > depth) CloseWindow(p);
        // With no records left in it, the report cannot be shown again, and the next request
        // produces a new one.
        p.Report.Last = ProducedReport{};
        p.Console->Bell();
        NoteFailure(p, e);
        Tell(p, " Disk/File Error ");
        return BackToRecord(p);
    }
}

// What the status line does before a report: list markers dropped, the
// chosen sort made active when the cursor stands on its field.
void RecomputeMarks(Program& p) {
    p.Entry.ListMark = RefreshReportIndicators(p, p.Entry.CurrentField);
    RecomputeListMarks(p);
}

}  // namespace

Next CreateReportCommand(Program& p) {
    p.Entry.LastAnswer = "\r";
    RecomputeMarks(p);
    return ReportSession(p, false);
}

Next ShowReportCommand(Program& p) {
    RecomputeMarks(p);
    return ReportSession(p, true);
}

// Refers to the live list, so a later production or a dropped record changes what the caller sees;
// copy it to keep it.
const std::vector<int>& ReportRecords(const Program& p) { return p.Report.Last.RecOrder; }

}  // namespace vora
