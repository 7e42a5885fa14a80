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

// Del: the rest of the value moves one place left.
void DeleteUnderCursor(Program& p);

// The number a text begins with: blanks skipped, then sign, digits, point
// and exponent as far as they form a number; none gives 0.
double LeadingNumber(const std::string& text);

// The date text Ctrl-D puts into a field of `width` for today.
std::string TodayForField(const std::string& dateForm, int year, int month, int day, int width);

}  // namespace vora
