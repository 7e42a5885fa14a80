// The one-line editor used inside prompt boxes and the rename dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/console.h"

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

// Edits a value in a field of `width` cells at (relRow, relCol) of the top
// window, which stands as it is from Start to Finish. Leading blanks of the
// initial value are dropped. Typing overwrites until Ins turns insert mode on
// (for this edit only); the cursor shape shows the mode.
class LineEditor {
public:
    using Outcome = EditResult;

    LineEditor(int relRow, int relCol, const std::string& value, int width, uint8_t editAttr, uint8_t doneAttr,
               Letters letters = Letters::AsTyped);
    std::optional<EditResult> Start(ScreenContext& p);
    void Show(ScreenContext& p);
    std::optional<EditResult> OnKey(ScreenContext& p, platform::KeyPair k);
    // Ends the edit on screen: gaps inside the text become blanks, the field
    // is drawn in the done colour, the cursor hidden.
    void Finish(ScreenContext& p);

    // The text as it stands (blank after Esc).
    std::string value() const;
    bool insertMode() const { return insert_; }

private:
    void Draw(ScreenContext& p, uint8_t attr);
    void PutCell(ScreenContext& p, int c, const platform::Cell& cell);
    void ShowModeCursor(ScreenContext& p);
    void ToggleInsert(ScreenContext& p);

    int relRow_, relCol_, width_;
    uint8_t editAttr_, doneAttr_;
    Letters letters_;
    std::string buffer_;
    int row_ = 0, col_ = 0;
    uint8_t attrBefore_ = 0;
    bool scrolls_ = false;
    int room_ = 0;
    int first_ = 0;  // the first buffer cell the field shows
    platform::Cell beforeField_{}, afterField_{};
    int pos_ = 0;
    bool firstKeyDone_ = false;
    bool insert_ = false;
};

// Edits `value` with a LineEditor and says how the edit ended; the edited
// text comes back in `value` (empty after Esc).
EditResult EditField(ScreenContext& p, int relRow, int relCol, std::string& value, int width, uint8_t editAttr,
                     uint8_t doneAttr, Letters letters = Letters::AsTyped);

// Upper case the DOS way: only the letters a to z change.
char ToCapital(char c);
std::string ToCapitals(std::string text);

}  // namespace vora
