// Sorting: ordering a list of record numbers by the text of one field, and
// rewriting the RecordFile in that order ("Sort datafile").
#pragma once

#include <string_view>
#include <vector>

#include "program/control.h"

namespace vora {

struct Program;

// Whether key a must stand behind key b: by NumericValue first, then byte
// by byte as text. Descending turns both comparisons round.
bool MustMoveBehind(double aValue, std::string_view a, double bValue, std::string_view b, bool ascending);

// The keys a window holds when `count` keys of `keyLength` bytes are sorted
// within `budget` bytes: all of them when they fit, otherwise the file in
// equal chunks of what fits, never fewer than MinSortWindow.
int SortWindow(int count, int keyLength, size_t budget);
// How many windows the passes over `count` keys, `window` at a time, sort.
int SortSteps(int count, int window);

enum class SortResult {
    Unchanged,  // fewer than two records, or no such field: nothing done
    Sorted,
    Stopped,    // Esc: the order is partly sorted
};

// Sorts order[1..N] (index 0 unused) by field `field` of the records they
// name, direction 1 ascending or 0 descending; `dateKeys` sorts the values
// as dates of the date format. Windows of keys within p.sort.MemoryBudget, with
// the progress box. Throws platform::IoError when a record cannot be read
// (the order is then partly sorted; records are never changed).
SortResult SortOrder(Program& p, std::vector<int>& order, int field, int direction, bool dateKeys);

// Rewrites the open RecordFile so that record i is the one order[i] names:
// the records are written beside it, synced, and put in place whole, so an
// opening after a kill finds the old order or the new, every record present.
// Records stored after those the order names (appended meanwhile) keep
// their place after them. Throws
// platform::IoError when reading or writing fails or the order does not name
// each stored record once; the RecordFile is then as it was. The open
// RecordFile must be opened again afterwards.
enum class ApplyResult {
    Applied,
    Unchanged,     // the order as it stands: nothing written
    FileReplaced,  // nothing written: another copy replaced the file or its layout
    ReadOnly,      // nothing written: the file is open for reading only
};
ApplyResult ApplyOrder(Program& p, const std::vector<int>& order);

// Alt-F8 "Sort datafile": the warning, the sort on the chosen sort field,
// the rewrite, and the datafile opened again.
Next SortDatafileCommand(Program& p);

}  // namespace vora
