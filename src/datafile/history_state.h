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
    int first = 0;
    int count = 0;
    int64_t before = 0;  // where its bytes start in HistoryState::before
    int64_t after = 0;   // the same in HistoryState::after
};

// One step of the history: what one command did.
struct HistoryStep {
    std::string what;     // as the note names it: "record 3 deleted" (# stands for `shown`)
    int shown = 0;        // the record the screen shows once it is undone or redone
    int countBefore = 0;  // NextRecordNumber before and after the change
    int countAfter = 0;
    std::vector<HistoryRun> runs;
    int64_t beforeStart = 0, afterStart = 0;  // where the step's bytes start
};

struct HistoryState {
    // The bytes of the runs, in files of their own without a name beside
    // the RecordFile (a replace pass over a large file holds far more than
    // belongs in memory); made at the first change.
    platform::File before, after;
    std::vector<HistoryStep> steps;
    size_t done = 0;    // steps[0, done) may be undone, steps[done, end) redone
    int open = 0;       // commands nested inside the step being recorded
    HistoryStep recording;
    bool lost = false;  // the step being recorded could not be kept
    // Why the history ends where it ends ("the datafile was sorted"), for the
    // datafile of that name opened again.
    std::string endNote, endNoteFor;
};

}  // namespace vora
