// The console: where the 80 x 25 cell buffer is shown and where keys and
// mouse reports come from. Two backends implement it: the terminal console
// and the headless console of tests and the key-script mode.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vora::platform {

constexpr int ScreenRows = 25;
constexpr int ScreenCols = 80;

struct Cell {
    uint8_t Ch = ' ';
    uint8_t Attr = 0x07;
    bool operator==(const Cell&) const = default;
};

// One frame of the text screen as the program drew it.
struct Frame {
    std::array<Cell, ScreenRows * ScreenCols> Cells{};
    int CursorRow = 1;  // 1-based
    int CursorCol = 1;
    bool CursorVisible = true;
    int CursorStart = 6;  // scan lines of the PC cursor shape
    int CursorEnd = 7;

    Cell& at(int row, int col) { return Cells[(row - 1) * ScreenCols + (col - 1)]; }
    const Cell& at(int row, int col) const { return Cells[(row - 1) * ScreenCols + (col - 1)]; }
};

// A key as the PC keyboard delivers it: a character and 0, or 0 and a scan code.
//
// A character typed as text whose code 1-31 the control keys also have
// (☺ ♥ • ◘ ¶ § ...) comes as `symbol` with the pair (0, 0), which no command
// takes: only the editors, which look at `symbol`, take it, as a character.
// It never acts as Ctrl-T, Backspace or Esc, or as the prefix of a chord.
struct KeyPair {
    uint8_t First = 0;
    uint8_t Second = 0;
    uint8_t Symbol = 0;
    bool operator==(const KeyPair&) const = default;
};

struct MouseReport {
    int Buttons = 0;  // 1 left, 2 right, 3 both
    int Row = 0;      // 0-based text cell
    int Col = 0;
};

class Console {
public:
    virtual ~Console() = default;

    // Shows the frame. `waiting` is true when the program is about to wait
    // for a key; otherwise the console may skip the update to keep long work
    // fast (it updates at most about 20 times a second then).
    virtual void Present(const Frame& frame, bool waiting) = 0;

    // True when Present(frame, false) would show the frame now. Long work
    // draws its progress only then, so drawing costs nothing unseen.
    virtual bool FrameDue() { return true; }

    // True when a key can be read without waiting.
    virtual bool KeyWaiting() = 0;

    // Waits up to `timeoutMs` (0: do not wait) for a key.
    virtual std::optional<KeyPair> ReadKey(int timeoutMs) = 0;

    virtual void Bell() = 0;

    // Display class: 4 (VGA colour) or 0 (monochrome).
    virtual int DisplayType() const = 0;

    virtual bool MousePresent() = 0;
    virtual MouseReport ReadMouse() = 0;
    virtual void PlaceMouse(int row, int col) = 0;

    // Gives the terminal back to the user (DOS shell) and takes it again.
    virtual void Suspend() {}
    virtual void Resume() {}
};

}  // namespace vora::platform
