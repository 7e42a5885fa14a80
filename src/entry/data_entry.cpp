#include "entry/data_entry.h"

#include <algorithm>

#include "app/program.h"
#include "calc/number_text.h"
#include "datafile/record_file.h"
#include "dates/dates.h"
#include "entry/actionfile.h"
#include "entry/calc_keys.h"
#include "entry/date_keys.h"
#include "entry/entry_commands.h"
#include "entry/field_editor.h"
#include "entry/record_screen.h"
#include "entry/undo_keys.h"
#include "interchange/import_into.h"
#include "reports/report_def.h"
#include "ui/message_box.h"

namespace vora {
namespace {

bool AutocalcOn(const Program& p) { return p.calc.Autocalc; }

// After the status of a date field whose value is no date in the date format.
constexpr const char* kDateMisfitText = "  Not in the date format: left as it is";

std::string PadLeft(std::string text, size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

bool Contains(const std::vector<int>& list, int f) { return std::find(list.begin(), list.end(), f) != list.end(); }

void ClearValues(Program& p) {
    FieldTable& t = p.fields;
    for (FieldDef& f : t.Fields()) {
        f.Value.assign(static_cast<size_t>(f.Width), ' ');
        PutText(p, f.Row, f.Column, f.Value, p.settings.DataAttr);
    }
}

void EnterScreen(Program& p) {
    DrawRecordScreen(p);
    if (p.records.NextRecordNumber <= 1) ClearValues(p);
    SetTextAttr(p, p.settings.DataAttr);
    EntryState& e = p.entry;
    e.leftField = e.leftDateField = 0;
    e.leftLabel.clear();
    e.dateMisfit = false;
    e.statusLength = 0;
    e.InsertMode = false;
    e.recomputeListMark = true;
    RecordState& r = p.records;
    if (r.CurrentRecord == 0) {
        if (r.NextRecordNumber > MaxRecords) {
            // A full file has no new record to offer: its last record is shown.
            r.CurrentRecord = MaxRecords;
            ReadCurrentRecord(p);
            StatusNoteForNextKey(p, kFileFullMessage);
        } else {
            r.CurrentRecord = r.NextRecordNumber;
        }
        DrawRecordNumber(p);
    }
}

void TopOfLoop(Program& p) {
    // The values were just shown or saved: the date field left last is not
    // rewritten now (that would change a stored record, unseen and unsaved).
    p.entry.leftDateField = 0;
    // A stored record whose number another copy's delete made the count's
    // is still shown as it was read.
    if (p.records.CurrentRecord == p.records.NextRecordNumber && p.records.StoredRecord.empty()) ClearValues(p);
    DrawRecordNumber(p);
    EnterFirstField(p);
}

// Takes a one-character yes/no answer in capitals; Esc gives "".
std::string AskYesNo(Program& p, const std::string& question, const char* preset) {
    for (;;) {
        std::string answer = preset;
        MessageBox(p, question, answer, 1, BoxMode::Capitals);
        if (answer == "Y" || answer == "N" || answer.empty()) {
            p.entry.LastAnswer = answer;
            return answer;
        }
    }
}

bool MacroBoundToF1(const Program& p) {
    const FieldTable& t = p.fields;
    for (int k = 1; k <= t.MacroCount; ++k)
        if (t.MacroKey[k] == key::F1) return true;
    return false;
}

Next LeaveWithEsc(Program& p) {
    if (!p.records.RecordClean) {
        const std::string answer = AskYesNo(p, "Save this record ? (Y/n)", "Y");
        if (answer.empty()) {
            // Esc: back to editing, as Esc is at every other question.
            PlaceFieldCursor(p);
            return Next::Stay;
        }
        if (answer == "Y" && !SaveRecord(p)) {
            // Not stored: the values stay on screen rather than be closed away.
            EnterField(p);
            return Next::Stay;
        }
    }
    if (AskYesNo(p, "Close " + p.settings.DatafileName + " file ? (Y/n)", "Y") == "Y") {
        ClearScreen(p, p.settings.TextAttr);
        return Next::OpeningMenu;
    }
    PlaceFieldCursor(p);
    return Next::Stay;
}

KeyPair WaitForKey(Program& p) {
    ShowCursor(p, true);
    KeyPair k = GetKey(p);
    if (k.first == key::Enter) k.first = key::EnterInLoop;
    return k;
}

// Ctrl-U and Ctrl-R: undo and redo.
constexpr uint8_t kCtrlU = 21, kCtrlR = 18;

Next HandleKey(Program& p, KeyPair k) {
    if (k.symbol != 0) {
        TypeIntoField(p, k.symbol);  // text, never the control key of its code
        return Next::Stay;
    }
    if (k.first == 0) return DispatchCommand(p, k.second);
    switch (k.first) {
        case key::Esc: return LeaveWithEsc(p);
        case kCtrlU: return UndoKey(p);
        case kCtrlR: return RedoKey(p);
        case key::EnterInLoop: NextFieldKey(p); return Next::Stay;
        case key::Tab: PreviousFieldKey(p); return Next::Stay;
        default: EditFieldKey(p, k.first); return Next::Stay;  // other control keys are ignored there
    }
}

}  // namespace

void PlaceFieldCursor(Program& p) {
    const int f = p.entry.CurrentField;
    int row = p.fields.At(f).Row;
    int col = p.fields.At(f).Column + p.entry.CursorOffset;
    while (col > 80) {
        col -= 80;
        ++row;
    }
    MoveCursor(p, std::min(row, 25), col);
}

void RecomputeListMarks(Program& p) { p.entry.recomputeListMark = true; }

void DrawPromptAndStatus(Program& p) {
    const FieldTable& t = p.fields;
    const Settings& s = p.settings;
    EntryState& e = p.entry;
    const int f = e.CurrentField;
    PutText(p, 23, 1, s.Blanks79, s.TextAttr);
    PutText(p, 23, 1, t.At(f).Prompt, s.HighlightAttr);
    if (e.recomputeListMark) {
        e.listMark = RefreshReportIndicators(p, f);
        e.recomputeListMark = false;
    }
    const std::string totalMark = Contains(t.TotalList, f) ? "/Total" : "";
    ShowCursor(p, false);
    // Padded to its longest form, and over the last one drawn (which may have
    // had the misfit remark), so that a shorter status leaves no tail.
    std::string status = e.listMark + totalMark + "/" + e.FieldModeText;
    if (status.size() < 24) status.resize(24, ' ');
    if (e.dateMisfit) status += kDateMisfitText;
    const size_t length = status.size();
    if (status.size() < static_cast<size_t>(e.statusLength)) status.resize(static_cast<size_t>(e.statusLength), ' ');
    e.statusLength = static_cast<int>(length);
    PutText(p, 24, 1, status, s.TextAttr);
    ShowCursor(p, true);
}

void EnterField(Program& p) {
    FieldTable& t = p.fields;
    const Settings& s = p.settings;
    EntryState& e = p.entry;
    if (e.CurrentField < 1 || e.CurrentField > t.FieldCount) e.CurrentField = 1;
    for (int i = 0; i < t.FieldCount && t.At(e.CurrentField).Width == 0; ++i)
        e.CurrentField = e.CurrentField >= t.FieldCount ? 1 : e.CurrentField + 1;
    const int f = e.CurrentField;
    const FieldDef& field = t.At(f);

    if (e.leftField > 0) {
        PutText(p, e.leftLabelRow, e.leftLabelCol, e.leftLabel, s.TextAttr);
        // The value left behind is rewritten in the money or date format.
        const int left = e.leftField;
        ReformatMoneyField(p, left);
        if (e.leftDateField > 0 && t.At(e.leftDateField).Value != e.leftDateValue) {
            NormaliseDateField(p, e.leftDateField);
            if (t.At(e.leftDateField).Value != e.leftDateValue) p.records.RecordClean = false;
        }
        PutText(p, t.At(left).Row, t.At(left).Column, t.At(left).Value, s.DataAttr);
    }
    e.leftField = f;
    e.leftDateField = IsDateField(t, f) ? f : 0;
    e.leftDateValue = field.Value;
    e.dateMisfit = false;

    if (IsDateField(t, f)) {
        // Shown as stored: a date is rewritten only once it has been changed.
        e.FieldModeText = PadLeft(s.DateForm, 13);
        e.dateMisfit = !TrimBlanks(field.Value).empty() && !DateFitsForm(field.Value, s.DateForm, p.clock.Now().year);
    } else if (!field.Calculation.empty()) {
        e.FieldModeText = field.CalcOff && !AutocalcOn(p) ? "Calculate off" : "Calculate on ";
        AutocalcOnEntering(p, f);
    } else {
        e.FieldModeText = "Text/Numeric ";
    }

    e.leftLabel = field.Name;
    e.leftLabelRow = field.Row;
    e.leftLabelCol = field.Column - static_cast<int>(field.Name.size());
    PutText(p, e.leftLabelRow, e.leftLabelCol, e.leftLabel, s.HighlightAttr);
    PutText(p, field.Row, field.Column, field.Value, s.DataAttr);
    DrawPromptAndStatus(p);
    e.CursorOffset = std::clamp(e.CursorOffset, 0, field.Width);
    PlaceFieldCursor(p);
    ShowCursor(p, true);
    SetCursorShape(p, CursorShape::Underline);
    e.InsertMode = false;
}

void EnterFirstField(Program& p) {
    p.entry.CurrentField = 1;
    p.entry.CursorOffset = 0;
    EnterField(p);
}

bool AskSaveBeforeLeaving(Program& p) {
    RecordState& r = p.records;
    if (r.RecordClean) return true;
    if (MacroBoundToF1(p)) {
        r.RecordClean = true;
        return true;
    }
    std::string answer = AskYesNo(p, "Save this record ? (Y/n)", "Y");
    if (answer.empty()) return false;
    if (answer == "Y") return SaveRecord(p);
    return true;
}

Next DataEntryScreen(Program& p) {
    EnterScreen(p);
    for (;;) {
        TopOfLoop(p);
        Next next = Next::Stay;
        if (ImportActive(p)) {
            // A running import takes one line each time round.
            next = ImportStep(p);
            if (next == Next::TopOfLoop) continue;
        }
        while (next == Next::Stay) {
            if (const auto leave = FollowActionfile(p)) {
                next = *leave;
                break;
            }
            next = HandleKey(p, WaitForKey(p));
        }
        if (next != Next::TopOfLoop) return next;
    }
}

}  // namespace vora
