// The one-line editor used inside prompt boxes and the rename dialog.
#pragma once

#include <cstdint>
#include <string>

namespace vora {

struct ScreenContext;

// Cells of the edit buffer that hold no text.
constexpr char kPadChar = '\xFF';

// Edits `value` in a field of `width` cells at (relRow, relCol) of the top
// window. Returns the end key: 0 for Esc, 1 for Enter, otherwise the scan
// code of the extended key that ended the edit (handed back to the caller).
// Leading blanks of the initial value are dropped; the edited text comes
// back in `value`.
int EditField(ScreenContext& p, int relRow, int relCol, std::string& value, int width, uint8_t editAttr,
              uint8_t doneAttr);

// Flips between overwrite and insert mode and shows the matching cursor.
void ToggleInsert(ScreenContext& p);

// Upper case the DOS way: only the letters a to z change.
char ToCapital(char c);
std::string ToCapitals(std::string text);

}  // namespace vora
