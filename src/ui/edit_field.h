// The one-line editor used inside prompt boxes and the rename dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/console.h"

namespace vora {

struct ScreenContext;

// Cells of the edit buffer that hold no text.
constexpr char PadChar = '\xFF';

// How the letters typed into a field are taken.
enum class Letters {
    AsTyped,
    Capitals,  // a to z go to upper case as they are typed
};

// How an edit ended: Enter, Esc, or an extended key handed back to the caller.
struct EditResult {
    enum class End { Accepted, Cancelled, Key };
    End End = End::Accepted;
    uint8_t Key = 0;  // the scan code of the ending key when `end` is Key

    static EditResult Accepted() { return {End::Accepted, 0}; }
    static EditResult Cancelled() { return {End::Cancelled, 0}; }
    static EditResult EndedBy(uint8_t scanCode) { return {End::Key, scanCode}; }
    bool accepted() const { return End == End::Accepted; }
    bool cancelled() const { return End == End::Cancelled; }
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
    bool insertMode() const { return Insert_; }

private:
    void Draw(ScreenContext& p, uint8_t attr);
    void PutCell(ScreenContext& p, int c, const platform::Cell& cell);
    void ShowModeCursor(ScreenContext& p);
    void ToggleInsert(ScreenContext& p);

    int RelRow_, RelCol_, Width_;
    uint8_t EditAttr_, DoneAttr_;
    Letters Letters_;
    std::string Buffer_;
    int Row_ = 0, Col_ = 0;
    uint8_t AttrBefore_ = 0;
    bool Scrolls_ = false;
    int Room_ = 0;
    int First_ = 0;  // the first buffer cell the field shows
    platform::Cell BeforeField_{}, AfterField_{};
    int Pos_ = 0;
    bool FirstKeyDone_ = false;
    bool Insert_ = false;
};

// Edits `value` with a LineEditor and says how the edit ended; the edited
// text comes back in `value` (empty after Esc).
EditResult EditField(ScreenContext& p, int relRow, int relCol, std::string& value, int width, uint8_t editAttr,
                     uint8_t doneAttr, Letters letters = Letters::AsTyped);

// Upper case the DOS way: only the letters a to z change.
char ToCapital(char c);
std::string ToCapitals(std::string text);

}  // namespace vora
