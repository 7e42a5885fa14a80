// Typing into the current field: overwrite and insert, Backspace, Del and
// the control keys that fill a field (clear, time, date, increment).
#pragma once

#include <cstdint>
#include <string>

namespace vora {

struct Program;

// Handles a one-character key inside the field. Returns false for a key
// the field editor does not handle.
bool EditFieldKey(Program& p, uint8_t ch);

// Types `ch` into the field as a character, whatever its code.
void TypeIntoField(Program& p, uint8_t ch);

// Del: the rest of the value moves one place left.
void DeleteUnderCursor(Program& p);

}  // namespace vora
