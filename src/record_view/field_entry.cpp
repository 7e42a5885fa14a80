/*
 * Moves the cursor into a field and draws its label, value, prompt and status line. EnterField is
 * the centre: it finishes the field left behind, remembers the new one in EntryState, works out
 * its status text and places the cursor. Callers set CurrentField and CursorOffset beforehand;
 * values out of range are corrected. The other functions ask yes-or-no questions and decide
 * whether a changed record may be left.
 */
#include "record_view/field_entry.h"

#include <algorithm>
#include <vector>

#include "calc/number_text.h"
#include "dates/dates.h"
#include "program/program.h"
#include "record_view/calc_keys.h"
#include "record_view/date_keys.h"
#include "record_view/list_indicator.h"
#include "record_view/record_screen.h"
#include "ui/message_box.h"

namespace vora {
namespace {

bool AutocalcOn(const Program& p) { return p.Calc.Autocalc; }

// After the status of a date field whose value is no date in the date format.
constexpr const char* DateMisfitText = "  Not in the date format: left as it is";

std::string PadLeft(std::string text, size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

bool Contains(const std::vector<int>& list, int f) { return std::find(list.begin(), list.end(), f) != list.end(); }

bool MacroBoundToF1(const Program& p) {
    const FieldTable& t = p.Fields;
    for (int k = 1; k <= t.MacroCount; ++k)
        if (t.MacroKey[k] == key::F1) return true;
    return false;
}

}  // namespace

// Asks again, with the preset restored, until the answer is Y, N or empty. Callers must handle the
// empty answer as a third case.
std::string AskYesNo(Program& p, const std::string& question, const char* preset) {
    for (;;) {
        std::string answer = preset;
        MessageBox(p, question, answer, 1, BoxMode::Capitals);
        if (answer == "Y" || answer == "N" || answer.empty()) {
            p.Entry.LastAnswer = answer;
            return answer;
        }
    }
}

void PlaceFieldCursor(Program& p) {
    const int f = p.Entry.CurrentField;
    int row = p.Fields.At(f).Row;
    int col = p.Fields.At(f).Column + p.Entry.CursorOffset;
    while (col > 80) {
        col -= 80;
        ++row;
    }
    // After a value that ends in the last cell of row 25 the cursor would fall on row 26, so the
    // row is held at 25.
    MoveCursor(p, std::min(row, 25), col);
}

// Only sets a flag: the next DrawPromptAndStatus does the refresh, once for however many changes
// came before.
void RecomputeListMarks(Program& p) { p.Entry.RecomputeListMark = true; }

void DrawPromptAndStatus(Program& p) {
    const FieldTable& t = p.Fields;
    const Settings& s = p.Settings;
    EntryState& e = p.Entry;
    const int f = e.CurrentField;
    // The prompt, and blanks over the rest of its 79 columns.
    const std::string& prompt = t.At(f).Prompt;
    PutBesideLabels(p, 23, 1, prompt, s.HighlightAttr);
    if (prompt.size() < s.Blanks79.size())
        PutBesideLabels(p, 23, 1 + static_cast<int>(prompt.size()),
                        std::string_view(s.Blanks79).substr(prompt.size()), s.TextAttr);
    if (e.RecomputeListMark) {
        // The refresh also drops the list markers, so it runs on request and not at every draw.
        e.ListMark = RefreshReportIndicators(p, f);
        e.RecomputeListMark = false;
    }
    ShowCursor(p, false);
    // Padded to its longest form, and over the last one drawn (which may have
    // had the misfit remark), so that a shorter status leaves no tail.
    std::string& status = e.StatusLine;
    status.assign(e.ListMark);
    if (Contains(t.TotalList, f)) status += "/Total";
    status += '/';
    status += e.FieldModeText;
    if (status.size() < 24) status.resize(24, ' ');
    if (e.DateMisfit) status += DateMisfitText;
    // Taken before the padding, so that wiping blanks do not count as text next time: after a
    // status of 63 characters, one of 24 is drawn 63 wide and stores 24.
    const size_t length = status.size();
    if (status.size() < static_cast<size_t>(e.StatusLength)) status.resize(static_cast<size_t>(e.StatusLength), ' ');
    e.StatusLength = static_cast<int>(length);
    PutBesideLabels(p, 24, 1, status, s.TextAttr);
    ShowCursor(p, true);
}

void EnterField(Program& p) {
    FieldTable& t = p.Fields;
    const Settings& s = p.Settings;
    EntryState& e = p.Entry;
    if (e.CurrentField < 1 || e.CurrentField > t.FieldCount) e.CurrentField = 1;
    // Fields of width 0 are passed over, going from the last field on to the first. The counter
    // stops the search after one round if no field has a width.
    for (int i = 0; i < t.FieldCount && t.At(e.CurrentField).Width == 0; ++i)
        e.CurrentField = e.CurrentField >= t.FieldCount ? 1 : e.CurrentField + 1;
    const int f = e.CurrentField;
    const FieldDef& field = t.At(f);

    if (e.LeftField > 0) {
        PutBesideLabels(p, e.LeftLabelRow, e.LeftLabelCol, e.LeftLabel, s.TextAttr);
        // The value left behind is rewritten in the money or date format.
        const int left = e.LeftField;
        // Both rewrites come before the draw below, so that the screen shows the final value.
        ReformatMoneyField(p, left);
        if (e.LeftDateField > 0 && t.At(e.LeftDateField).Value != e.LeftDateValue) {
            NormaliseDateField(p, e.LeftDateField);
            // A date that was edited but comes out of the rewrite as it was on entry does not mark
            // the record as changed here.
            if (t.At(e.LeftDateField).Value != e.LeftDateValue) p.Records.RecordClean = false;
        }
        PutBesideLabels(p, t.At(left).Row, t.At(left).Column, t.At(left).Value, s.DataAttr);
    }
    // From here on the entered field is the one to be left, so entering the same field again
    // applies the leaving rules to it first.
    e.LeftField = f;
    e.LeftDateField = IsDateField(t, f) ? f : 0;
    if (e.LeftDateField) e.LeftDateValue = field.Value;  // looked at only for a date field
    e.DateMisfit = false;

    if (IsDateField(t, f)) {
        // Shown as stored: a date is rewritten only once it has been changed.
        e.FieldModeText = PadLeft(s.DateForm, 13);
        e.DateMisfit = !TrimBlanks(field.Value).empty() && !DateFitsForm(field.Value, s.DateForm, p.Clock.Now().Year);
    } else if (!field.Calculation.empty()) {
        // Autocalc outweighs a suspended calculation in the text shown.
        e.FieldModeText = field.CalcOff && !AutocalcOn(p) ? "Calculate off" : "Calculate on ";
        // Runs before the value is drawn below, so that the new result appears.
        AutocalcOnEntering(p, f);
    } else {
        e.FieldModeText = "Text/Numeric ";
    }

    e.LeftLabel = field.Name;
    e.LeftLabelRow = field.Row;
    e.LeftLabelCol = field.Column - static_cast<int>(field.Name.size());
    PutBesideLabels(p, e.LeftLabelRow, e.LeftLabelCol, e.LeftLabel, s.HighlightAttr);
    PutBesideLabels(p, field.Row, field.Column, field.Value, s.DataAttr);
    DrawPromptAndStatus(p);
    // An offset carried over from a wider field is held within this one: 12 becomes 8 in a field
    // of width 8.
    e.CursorOffset = std::clamp(e.CursorOffset, 0, field.Width);
    PlaceFieldCursor(p);
    ShowCursor(p, true);
    SetCursorShape(p, CursorShape::Underline);
    e.InsertMode = false;
}

void EnterFirstField(Program& p) {
    p.Entry.CurrentField = 1;
    p.Entry.CursorOffset = 0;
    EnterField(p);
}

// Returns whether the caller may go on: an empty answer stays on the record, N leaves without
// saving, and Y gives SaveRecord's result.
bool AskSaveBeforeLeaving(Program& p) {
    RecordState& r = p.Records;
    if (r.RecordClean) return true;
    if (MacroBoundToF1(p)) {
        // With a macro on F1 there is no question and no saving here; the record counts as clean,
        // so a second call does not ask either.
        r.RecordClean = true;
        return true;
    }
    std::string answer = AskYesNo(p, "Save this record ? (Y/n)", "Y");
    if (answer.empty()) return false;
    if (answer == "Y") return SaveRecord(p);
    return true;
}

}  // namespace vora
