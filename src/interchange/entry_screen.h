// Showing a record on the data entry screen from a pass that drives the
// records itself, without leaving the pass.
#pragma once

namespace vora {

struct Program;

// Record n (the empty new record when n is NextRecordNumber) read, split into
// the fields and drawn as the current record.
void ShowRecordInPlace(Program& p, int n);

}  // namespace vora
