// The text screen: cells, boxes and the window stack. This is the only code
// that writes the cell buffer; everything else draws through it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace vora {

struct ScreenContext;

struct Window {
    int Row = 1, Col = 1;
    int Height = 25, Width = 80;
    uint8_t TextAttr = 0x07;
    int ShadowType = 0;
    int SavedCursorRow = 1, SavedCursorCol = 1;
    std::vector<uint8_t> Save;  // covered cells: character, attribute, row by row
};

constexpr int MaxWindows = 8;

struct ScreenState {
    platform::Frame Frame;
    uint8_t OutputAttr = 0x07;  // attribute of ordinary console output
    int Depth = 0;
    std::array<Window, MaxWindows + 1> Levels{};
    std::array<std::string, 5> BoxStyle{};
    int ExplodeDelay = 500;
    // Counts the writes to the cells: a drawing that knows what the writes
    // since its own were can leave alone what they did not touch.
    uint64_t Writes = 0;
    // The count just after ClearScreen last cleared, and in what attribute:
    // it clears again only after a write or in another attribute.
    uint64_t ClearedAt = ~uint64_t{0};
    uint8_t ClearedAttr = 0;
};

// Cell operations.
void PutText(ScreenContext& p, int row, int col, std::string_view text, uint8_t attr);
void FillRegion(ScreenContext& p, int row, int col, int rows, int width, uint8_t ch, uint8_t attr);
void SetRegionAttr(ScreenContext& p, int row, int col, int rows, int width, uint8_t attr);
void RestoreRegion(ScreenContext& p, int row, int col, int rows, int width, int shadowType,
                   const std::vector<uint8_t>& buffer);
void PutCentred(ScreenContext& p, int row, int left, int right, std::string_view text, uint8_t attr);
void PaintBox(ScreenContext& p, int row, int col, int height, int width, uint8_t textAttr, uint8_t frameAttr,
              std::string_view frameChars, uint8_t shadowAttr, int shadowType, int explode,
              std::vector<uint8_t>* saveBuffer);
platform::Cell CellAt(const ScreenContext& p, int row, int col);
// Reads the characters of a row segment (for tests, and for code that reads
// back what is on the screen).
std::string TextAt(const ScreenContext& p, int row, int col, int width);

// Window stack.
void InitWindowing(ScreenContext& p);
void OpenWindow(ScreenContext& p, int row, int col, int height, int width, uint8_t textAttr, uint8_t frameAttr,
                int style, uint8_t shadowAttr = 0, int shadowType = 0, int explode = 0);
void CloseWindow(ScreenContext& p);
void WinPut(ScreenContext& p, int relRow, int relCol, std::string_view text);
void WinPutCentred(ScreenContext& p, int relRow, std::string_view text);
void WinTitle(ScreenContext& p, int position, uint8_t attr, std::string_view text);
void ScrollWindow(ScreenContext& p, char direction);
const Window& TopWindow(const ScreenContext& p);

// Attributes and the cursor.
constexpr uint8_t MakeAttr(int fg, int bg) {
    return static_cast<uint8_t>((fg & 16) * 8 + (bg & 7) * 16 + (fg & 15));
}
void SetTextAttr(ScreenContext& p, uint8_t attr);
void ClearScreen(ScreenContext& p, uint8_t attr);
void MoveCursor(ScreenContext& p, int row, int col);
void ShowCursor(ScreenContext& p, bool visible);
// Cursor shapes: underline while editing, block in insert mode.
enum class CursorShape { Underline, Block, HalfBlock };
void SetCursorShape(ScreenContext& p, CursorShape shape);

// Display detection as the host console reports it.
int DetectDisplay(ScreenContext& p);

// Hands the frame to the console. `waiting`: a key is about to be awaited.
void FlushScreen(ScreenContext& p, bool waiting);
// True when a FlushScreen(p, false) now would reach the terminal: a batch
// pass draws its progress only then.
bool FrameDue(ScreenContext& p);

}  // namespace vora
