#include "entry/data_entry.h"

#include "datafile/record_file.h"
#include "entry/actionfile.h"
#include "entry/entry_commands.h"
#include "entry/undo_keys.h"
#include "interchange/import_into.h"
#include "program/program.h"
#include "record_view/field_editor.h"
#include "record_view/field_entry.h"
#include "record_view/record_screen.h"
#include "ui/message_box.h"

namespace vora {
namespace {

void ClearValues(Program& p) {
    FieldTable& t = p.Fields;
    for (FieldDef& f : t.Fields()) {
        f.Value.assign(static_cast<size_t>(f.Width), ' ');
        PutText(p, f.Row, f.Column, f.Value, p.Settings.DataAttr);
    }
}

void EnterScreen(Program& p) {
    DrawRecordScreen(p);
    if (p.Records.NextRecordNumber <= 1) ClearValues(p);
    SetTextAttr(p, p.Settings.DataAttr);
    EntryState& e = p.Entry;
    e.LeftField = e.LeftDateField = 0;
    e.LeftLabel.clear();
    e.DateMisfit = false;
    e.StatusLength = 0;
    e.InsertMode = false;
    e.RecomputeListMark = true;
    RecordState& r = p.Records;
    if (r.CurrentRecord == 0) {
        if (r.NextRecordNumber > MaxRecords) {
            // A full file has no new record to offer: its last record is shown.
            r.CurrentRecord = MaxRecords;
            ReadCurrentRecord(p);
            StatusNoteForNextKey(p, FileFullMessage);
        } else {
            r.CurrentRecord = r.NextRecordNumber;
        }
        DrawRecordNumber(p);
    }
}

void TopOfLoop(Program& p) {
    // The values were just shown or saved: the date field left last is not
    // rewritten now (that would change a stored record, unseen and unsaved).
    p.Entry.LeftDateField = 0;
    // A stored record whose number another copy's delete made the count's
    // is still shown as it was read.
    if (p.Records.CurrentRecord == p.Records.NextRecordNumber && p.Records.StoredRecord.empty()) ClearValues(p);
    DrawRecordNumber(p);
    EnterFirstField(p);
}

Next LeaveWithEsc(Program& p) {
    if (!p.Records.RecordClean) {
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
    if (AskYesNo(p, "Close " + p.Settings.DatafileName + " file ? (Y/n)", "Y") == "Y") {
        ClearScreen(p, p.Settings.TextAttr);
        return Next::OpeningMenu;
    }
    PlaceFieldCursor(p);
    return Next::Stay;
}

KeyPair WaitForKey(Program& p) {
    ShowCursor(p, true);
    KeyPair k = GetKey(p);
    if (k.First == key::Enter) k.First = key::EnterInLoop;
    return k;
}

// Ctrl-U and Ctrl-R: undo and redo.
constexpr uint8_t CtrlU = 21, CtrlR = 18;

Next HandleKey(Program& p, KeyPair k) {
    if (k.Symbol != 0) {
        TypeIntoField(p, k.Symbol);  // text, never the control key of its code
        return Next::Stay;
    }
    if (k.First == 0) return DispatchCommand(p, k.Second);
    switch (k.First) {
        case key::Esc: return LeaveWithEsc(p);
        case CtrlU: return UndoKey(p);
        case CtrlR: return RedoKey(p);
        case key::EnterInLoop: NextFieldKey(p); return Next::Stay;
        case key::Tab: PreviousFieldKey(p); return Next::Stay;
        default: EditFieldKey(p, k.First); return Next::Stay;  // other control keys are ignored there
    }
}

}  // namespace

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
