// The date rules of the data entry screen.
#pragma once

namespace vora {

struct Program;

// Shift-F8: the current field's date components rotate (12/31/1990 becomes
// 1990/12/31); the value is redrawn with the cursor after it.
void ReformatDateKey(Program& p);

// A non-blank date field is rewritten in the date format (fitted to its width).
void NormaliseDateField(Program& p, int field);

}  // namespace vora
