// Undo and redo of the changes made to the open datafile's records. A
// command that changes records opens a step (ChangeStep); the record writes
// made meanwhile give its runs, the bytes before and after. Undoing a step
// writes the bytes before back, through the same checked, journalled
// writes as every record write, once every record it touches is still as
// the step left it; redoing it writes the bytes after.
#pragma once

#include <string>
#include <string_view>

namespace vora {

struct DatafileContext;

// A datafile opened: its history starts empty. The note of a history ended
// by a sort stays when the sorted datafile is the one opened again.
void OpenHistory(DatafileContext& p);
// The datafile closed: the history goes with it.
void CloseHistory(DatafileContext& p);
// A change that cannot be undone (a sort): the history ends, and `why`
// says so when Ctrl-U reaches it.
void EndHistory(DatafileContext& p, std::string why);

// Opens a step for a command for its scope; nested steps are part of the
// outermost one (an import saves record after record). `what` names the
// change in the note; empty: "record N added" or "record N changed".
class ChangeStep {
public:
    explicit ChangeStep(DatafileContext& p, std::string what = {});
    ~ChangeStep();
    // Names the change once it is known (how many records a pass replaced).
    void Name(std::string what);
    ChangeStep(const ChangeStep&) = delete;
    ChangeStep& operator=(const ChangeStep&) = delete;

private:
    DatafileContext& P_;
};
// The same without a scope: a step that lasts across loop rounds.
void BeginChange(DatafileContext& p, std::string what = {});
void EndChange(DatafileContext& p);
// Names the step being recorded; how many records its runs hold so far.
void NameChange(DatafileContext& p, std::string what);
int ChangedRecords(const DatafileContext& p);

// Records that records first.. held `before` and now hold `after` (equal
// sizes; a record not in the file either time is blank), the file's count
// having gone from countBefore to countAfter. Nothing unless a step is
// open. Called by the writes, right after they wrote.
void RecordRun(DatafileContext& p, int first, std::string_view before, std::string_view after, int countBefore,
               int countAfter);

enum class UndoResult {
    Done,
    Nothing,         // nothing to undo (or redo)
    Ended,           // the history ends here: HistoryState::endNote says why
    RecordChanged,   // nothing written: another copy changed `record` since
    CountChanged,    // nothing written: another copy added or deleted records since
    FileReplaced,    // nothing written, and the history ends: the datafile was replaced
    TooManyRecords,  // nothing written: as for StoreResult
    WriteFailed,     // a write failed: each record is as before or as after
};
struct UndoOutcome {
    UndoResult Result = UndoResult::Nothing;
    int Record = 0;    // the record another copy changed
    std::string What;  // the step's name
    int Shown = 0;     // the record to show
};

// Ctrl-U: the last step done, undone. Ctrl-R: the last step undone, done again.
UndoOutcome UndoChange(DatafileContext& p);
UndoOutcome RedoChange(DatafileContext& p);

}  // namespace vora
