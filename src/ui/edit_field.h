// The one-line editor used inside prompt boxes and the rename dialog.
#pragma once

#include <cstdint>
#include <string>

namespace vora {

struct ScreenContext;

// Cells of the edit buffer that hold no text.
constexpr char kPadChar = '\xFF';

// How the letters typed into a field are taken.
enum class Letters {
    AsTyped,
    Capitals,  // a to z go to upper case as they are typed
};

// How an edit ended: Enter, Esc, or an extended key handed back to the caller.
struct EditResult {
    enum class End { Accepted, Cancelled, Key };
    End end = End::Accepted;
    uint8_t key = 0;  // the scan code of the ending key when `end` is Key

    static EditResult Accepted() { return {End::Accepted, 0}; }
    static EditResult Cancelled() { return {End::Cancelled, 0}; }
    static EditResult EndedBy(uint8_t scanCode) { return {End::Key, scanCode}; }
    bool accepted() const { return end == End::Accepted; }
    bool cancelled() const { return end == End::Cancelled; }
    bool operator==(const EditResult&) const = default;
};

// Edits `value` in a field of `width` cells at (relRow, relCol) of the top
// window and says how the edit ended. Leading blanks of the initial value
// are dropped; the edited text comes back in `value` (all pads after Esc).
EditResult EditField(ScreenContext& p, int relRow, int relCol, std::string& value, int width, uint8_t editAttr,
                     uint8_t doneAttr, Letters letters = Letters::AsTyped);

// Flips between overwrite and insert mode and shows the matching cursor.
void ToggleInsert(ScreenContext& p);

// Upper case the DOS way: only the letters a to z change.
char ToCapital(char c);
std::string ToCapitals(std::string text);

}  // namespace vora
