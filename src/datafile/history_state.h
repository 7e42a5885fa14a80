// The undo history of the open datafile: the changes made to its records
// from the data entry screen, each as the bytes before and after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

namespace vora {

// Consecutive records one change rewrote, appended or removed. A record
// that was not there (or is no longer) is held as a blank one: the file's
// count reads a blank tail as no records at all.
struct HistoryRun {
    int First = 0;
    int Count = 0;
    int64_t Before = 0;      // where its bytes before start in HistoryState::Before
    int64_t After = 0;       // where its changes to them start in HistoryState::After
    int64_t AfterBytes = 0;  // how many bytes the changes take there
};

// One step of the history: what one command did.
struct HistoryStep {
    std::string What;     // as the note names it: "record 3 deleted" (# stands for `shown`)
    int Shown = 0;        // the record the screen shows once it is undone or redone
    int CountBefore = 0;  // NextRecordNumber before and after the change
    int CountAfter = 0;
    std::vector<HistoryRun> Runs;
    int64_t BeforeStart = 0, AfterStart = 0;  // where the step's bytes start
};

struct HistoryState {
    // The bytes of the runs, in files of their own without a name beside
    // the RecordFile (a replace pass over a large file holds far more than
    // belongs in memory); made at the first change. Before holds the bytes
    // before whole, After only what changed in them (record_history.cpp).
    platform::File Before, After;
    std::vector<HistoryStep> Steps;
    size_t Done = 0;    // steps[0, done) may be undone, steps[done, end) redone
    int Open = 0;       // commands nested inside the step being recorded
    HistoryStep Recording;
    bool Lost = false;  // the step being recorded could not be kept
    // Why the history ends where it ends ("the datafile was sorted"), for the
    // datafile of that name opened again.
    std::string EndNote, EndNoteFor;
};

}  // namespace vora
