/*
 * Undoes and redoes record changes through one function, Run, whose flag picks the direction and
 * the wording. Once the values on screen are dealt with, the history makes the change, and its
 * result decides what follows. A change that was made, or that failed while writing, has the
 * record read again and the loop go back to its top. The other results leave a note, put the
 * cursor back in its field and stay.
 */
#include "entry/undo_keys.h"

#include <algorithm>
#include <string>

#include "datafile/record_file.h"
#include "datafile/record_history.h"
#include "program/program.h"
#include "record_view/field_entry.h"
#include "record_view/record_screen.h"
#include "ui/keys.h"
#include "ui/note_text.h"

namespace vora {
namespace {

Next Run(Program& p, bool undo) {
    // The values on screen are saved first or left, as before a move.
    if (!AskSaveBeforeLeaving(p)) return Next::Stay;
    const UndoOutcome out = undo ? UndoChange(p) : RedoChange(p);
    const std::string undone = undo ? "undone" : "redone";
    const std::string number = std::to_string(out.Record);
    switch (out.Result) {
        case UndoResult::Done: {
            // The record it changed, or the one in its place (the new record
            // after one that is gone again).
            RecordState& r = p.Records;
            // Keeps the number within 1 and NextRecordNumber: with that at 8, Shown 9 becomes 8
            // and Shown 0 becomes 1. The inner max is needed because std::clamp must not get an
            // upper bound below the lower one.
            r.CurrentRecord = std::clamp(out.Shown, 1, std::max(r.NextRecordNumber, 1));
            ReadCurrentRecord(p);
            StatusNoteForNextKey(p, (undo ? "Undone: " : "Redone: ") + out.What);
            return Next::TopOfLoop;
        }
        case UndoResult::Nothing: StatusNoteForNextKey(p, undo ? "Nothing to undo" : "Nothing to redo"); break;
        case UndoResult::Ended: NoteForNextKey(p, "Nothing more to undo: " + p.History.EndNote); break;
        case UndoResult::RecordChanged:
            NoteForNextKey(p, "Record " + number + " was changed by another user - not " + undone);
            break;
        case UndoResult::CountChanged:
            NoteForNextKey(p, "Records were added or deleted by another user - not " + undone);
            break;
        case UndoResult::FileReplaced:
            NoteForNextKey(p, "Datafile replaced or removed by another user - not " + undone);
            break;
        case UndoResult::TooManyRecords:
            NoteForNextKey(p, "More than 32,767 records - this datafile cannot be changed");
            break;
        case UndoResult::WriteFailed:
            NoteForNextKey(p, "Disk space or Write error - not " + undone);
            if (p.Records.Failure) NoteFailure(p, *p.Records.Failure);
            ReadCurrentRecord(p);  // it may have been written before the error
            return Next::TopOfLoop;
    }
    PlaceFieldCursor(p);
    return Next::Stay;
}

}  // namespace

Next UndoKey(Program& p) { return Run(p, true); }
Next RedoKey(Program& p) { return Run(p, false); }

}  // namespace vora
