#include "record_view/record_screen.h"

#include <algorithm>
#include <charconv>

#include "datafile/record_file.h"
#include "datafile/record_history.h"
#include "program/program.h"
#include "record_view/field_draw_plan.h"
#include "ui/file_services.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/note_text.h"

namespace vora {
namespace {

void ShowMessage(Program& p, std::string_view text) {
    std::string answer;
    MessageBox(p, text, answer, 0, BoxMode::Normal);
}

// A write that failed: the message, with what failed and why on the status line.
void ShowWriteFailed(Program& p) {
    if (p.Records.Failure) NoteFailure(p, *p.Records.Failure);
    ShowMessage(p, "Disk space or Write error");
}

// The datafile's RecordFile is open for reading only: say so instead of writing.
bool RefuseReadOnly(Program& p, const char* what) {
    if (!p.Records.ReadOnly) return false;
    NoteForNextKey(p, p.Settings.DatafileName + ".QBX cannot be written: " + what);
    return true;
}

// The datafile may be shared with other copies of the program: what one of
// them did to the file since this copy read it, in the words the user sees.
constexpr std::string_view ReplacedNotSaved = "Datafile replaced or removed by another user - record not saved";
constexpr std::string_view ReplacedNotDeleted = "Datafile replaced or removed by another user - record not deleted";
constexpr std::string_view TooManyNotChanged = "More than 32,767 records - this datafile cannot be changed";

std::string Numbered(int n, std::string_view text) { return "Record " + std::to_string(n) + std::string(text); }

StoreResult StoreWithBox(Program& p, StoreAs as) {
    std::string none;
    MessageBox(p, "Saving record...", none, 0, BoxMode::LeaveOpen);
    const StoreResult result = StoreRecord(p, as);
    CloseWindow(p);
    return result;
}

// Another copy changed or deleted the record on screen since it was read:
// rather than overwrite that, the values on screen may go in as a new
// record, or stay on screen unsaved. A macro playing back is not asked (it
// would answer with its next key): its values go in as a new record.
StoreResult SaveAfterConflict(Program& p, StoreResult conflict) {
    const int n = p.Records.CurrentRecord;
    const std::string question = Numbered(n, conflict == StoreResult::RecordGone
                                                 ? " was deleted by another user - save as a new record ? (Y/n)"
                                                 : " was changed by another user - save as a new record ? (Y/n)");
    std::string answer = "Y";
    if (p.Macros.Playing) {
        NoteForNextKey(p, Numbered(n, " was changed by another user - saved as a new record"));
    } else {
        MessageBox(p, question, answer, 1, BoxMode::Capitals);
    }
    if (answer != "Y") return conflict;
    return StoreWithBox(p, StoreAs::NewRecord);
}

}  // namespace

void NoteRecordLimit(Program& p) {
    if (!BeyondRecordLimit(p)) return;
    NoteForNextKey(p, p.Settings.DatafileName + " holds " + std::to_string(p.Records.NextRecordNumber - 1) +
                          " records, more than 32,767: it can be read but not changed");
}

void PutBesideLabels(Program& p, int row, int col, std::string_view text, uint8_t attr) {
    const bool stood = p.Entry.LabelsStandAt == p.Screen.Writes;
    PutText(p, row, col, text, attr);
    if (stood) p.Entry.LabelsStandAt = p.Screen.Writes;
}

void DrawRecordNumber(Program& p) {
    EntryState& e = p.Entry;
    const int n = p.Records.CurrentRecord;
    const uint8_t attr = p.Settings.TextAttr;
    if (e.NumberDrawnAt == p.Screen.Writes && e.NumberDrawn == n && e.NumberAttr == attr) return;
    // The number after a blank, over seven blanks: one text of at least seven.
    char number[16] = "       ";
    const char* end = std::to_chars(number + 1, number + sizeof number, n).ptr;
    const size_t length = std::max<size_t>(7, static_cast<size_t>(end - number));
    PutBesideLabels(p, 25, 73, std::string_view(number, length), attr);
    e.NumberDrawn = n;
    e.NumberAttr = attr;
    e.NumberDrawnAt = p.Screen.Writes;
}

void DrawRecordScreen(Program& p) {
    const FieldTable& t = p.Fields;
    const Settings& s = p.Settings;
    EntryState& e = p.Entry;
    ShowCursor(p, false);
    const uint64_t planBefore = e.DrawPlan.Made;
    const EntryState::FieldDrawPlan& plan = PlanFieldDraws(e.DrawPlan, t);
    const auto fields = t.Fields();
    // Paging from record to record draws over a record screen that nothing
    // else has drawn on: only the values change, and the label the field
    // entered last highlighted.
    if (plan.LabelsApart && plan.Made == planBefore && e.LabelsStandAt == p.Screen.Writes) {
        if (e.LeftField > 0) PutBesideLabels(p, e.LeftLabelRow, e.LeftLabelCol, e.LeftLabel, s.TextAttr);
        for (size_t i = 0; i < fields.size(); ++i)
            if (plan.Draws[i] & DrawValue)
                PutBesideLabels(p, fields[i].Row, fields[i].Column, fields[i].Value, s.DataAttr);
        DrawRecordNumber(p);
        ShowCursor(p, true);
        return;
    }
    if (t.HasHeaderRecord == 1) PutText(p, t.Header.Row, t.Header.Column, t.Header.Text, s.HighlightAttr);
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& f = fields[i];
        if (plan.Draws[i] & DrawLabel)
            PutText(p, f.Row, f.Column - static_cast<int>(f.Name.size()), f.Name, s.TextAttr);
        if (plan.Draws[i] & DrawValue) PutText(p, f.Row, f.Column, f.Value, s.DataAttr);
    }
    PutText(p, 25, 1, " F10 - Menu  ESC - Exit file", s.TextAttr);
    // The name alone, in its twelve columns before the record number; it is
    // worked out again only when the datafile's name changes.
    if (e.BottomNameOf != s.DatafileName) {
        e.BottomNameOf = s.DatafileName;
        e.BottomName = SplitPath(s.DatafileName).Base;
        e.BottomName.resize(12, ' ');
    }
    PutText(p, 25, 61, e.BottomName, s.TextAttr);
    e.LabelsStandAt = p.Screen.Writes;
    DrawRecordNumber(p);
    ShowCursor(p, true);
}

void ShowRecord(Program& p) {
    SplitStoredRecord(p);
    DrawRecordScreen(p);
}

void ReadCurrentRecord(Program& p) {
    LoadCurrentRecord(p);
    ShowRecord(p);
}

Next PrevRecord(Program& p) {
    RecordState& r = p.Records;
    if (--r.CurrentRecord < 1) r.CurrentRecord = std::max(CountRecords(p) - 1, 1);
    ReadCurrentRecord(p);
    return Next::TopOfLoop;
}

Next NextRecord(Program& p) {
    RecordState& r = p.Records;
    if (++r.CurrentRecord >= r.NextRecordNumber) {
        if (r.CurrentRecord >= CountRecords(p)) r.CurrentRecord = 1;
    }
    ReadCurrentRecord(p);
    return Next::TopOfLoop;
}

bool SaveRecord(Program& p) {
    RecordState& r = p.Records;
    r.RecordClean = true;
    p.Entry.FieldModeText = "Saving record...";
    ShowCursor(p, false);
    if (r.CurrentRecord == 0) {
        ShowCursor(p, true);
        return true;
    }
    if (RefuseReadOnly(p, "the record was not saved")) {
        r.RecordClean = false;
        ShowCursor(p, true);
        return false;
    }
    const int was = r.CurrentRecord;
    ChangeStep step(p);  // Ctrl-U takes it back
    StoreResult result = StoreWithBox(p, StoreAs::Shown);
    if (result == StoreResult::RecordChanged || result == StoreResult::RecordGone)
        result = SaveAfterConflict(p, result);
    switch (result) {
        case StoreResult::Stored: break;
        case StoreResult::StoredLast: ShowMessage(p, FileFullMessage); break;
        case StoreResult::WriteFailed: ShowWriteFailed(p); break;
        case StoreResult::FileFull: ShowMessage(p, FileFullMessage); break;
        case StoreResult::FileReplaced: NoteForNextKey(p, std::string(ReplacedNotSaved)); break;
        case StoreResult::TooManyRecords: NoteForNextKey(p, std::string(TooManyNotChanged)); break;
        case StoreResult::RecordChanged:
        case StoreResult::RecordGone: break;  // the user chose to keep it on screen
    }
    const bool saved = result == StoreResult::Stored || result == StoreResult::StoredLast;
    if (!saved) r.RecordClean = false;
    // A new record lands after whatever other copies added meanwhile.
    if (r.CurrentRecord != was) DrawRecordNumber(p);
    ShowCursor(p, true);
    return saved;
}

bool DeleteRecord(Program& p) {
    RecordState& r = p.Records;
    std::string answer = "N";
    if (RefuseReadOnly(p, "the record was not deleted")) return false;
    if (p.Macros.Playing) {
        answer = p.Entry.LastAnswer;
    } else {
        MessageBox(p, " Delete this Record ? (y/N) ", answer, 1, BoxMode::Capitals);
        p.Entry.LastAnswer = answer;
    }
    if (answer != "Y") return false;
    {
        const int n = r.CurrentRecord;
        ChangeStep step(p, "record # deleted");
        switch (DeleteStoredRecord(p, n, r.StoredRecord)) {
            case DeleteResult::Deleted: break;
            case DeleteResult::WriteFailed: ShowWriteFailed(p); break;
            case DeleteResult::FileReplaced: NoteForNextKey(p, std::string(ReplacedNotDeleted)); break;
            case DeleteResult::TooManyRecords: NoteForNextKey(p, std::string(TooManyNotChanged)); break;
            case DeleteResult::RecordChanged:
                NoteForNextKey(p, Numbered(n, " was changed by another user - not deleted"));
                break;
            case DeleteResult::RecordGone:
                NoteForNextKey(p, Numbered(n, " was deleted by another user"));
                break;
            case DeleteResult::Unfinished:
                NoteForNextKey(p, "The file kept changing - record " + std::to_string(n) + " may be there twice");
                break;
        }
    }
    // The caller's NextRecord shows record n again, read afresh.
    --r.CurrentRecord;
    return true;
}

}  // namespace vora
