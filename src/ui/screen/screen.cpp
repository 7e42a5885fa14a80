/*
 * Keeps the screen as a frame of character cells, with rows and columns counted from 1, and a
 * stack of windows over it. Drawing changes only the frame, and FlushScreen hands it to the
 * console. OpenWindow saves the cells it will cover in the new level and paints the box;
 * CloseWindow puts them back, so windows have to close in the reverse of the order they opened.
 * Level 0 is the bare screen, which lets the Win functions work with no window open.
 */
#include "ui/screen/screen.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "ui/screen_context.h"

namespace vora {
namespace {

using platform::ScreenCols;
using platform::ScreenRows;

// ClearScreen compares this count to tell whether the screen is still blank, so code that changes
// cells has to call this. Counting a write that changed nothing costs only a needless clear.
void Written(ScreenContext& p) { ++p.Screen.Writes; }

bool OnScreen(int row, int col) { return row >= 1 && row <= ScreenRows && col >= 1 && col <= ScreenCols; }

void SetCell(ScreenContext& p, int row, int col, uint8_t ch, uint8_t attr) {
    if (!OnScreen(row, col)) return;
    p.Screen.Frame.at(row, col) = {ch, attr};
    Written(p);
}

// Copies a rectangle of cells into `buffer` (2 bytes per cell), row by row.
void SaveRegion(ScreenContext& p, int row, int col, int rows, int width, std::vector<uint8_t>& buffer) {
    size_t need = static_cast<size_t>(rows) * width * 2;
    // The buffer grows when too small but is not cut down when larger.
    if (buffer.size() < need) buffer.resize(need, ' ');
    size_t i = 0;
    // With two opposite corners on the screen the whole rectangle is, so no cell needs its own
    // test.
    if (rows > 0 && width > 0 && OnScreen(row, col) && OnScreen(row + rows - 1, col + width - 1)) {
        // All of it on the screen: each row's cells are its bytes as saved.
        static_assert(sizeof(platform::Cell) == 2 && offsetof(platform::Cell, Attr) == 1);
        for (int r = row; r < row + rows; ++r, i += static_cast<size_t>(width) * 2)
            std::memcpy(buffer.data() + i, &p.Screen.Frame.at(r, col), static_cast<size_t>(width) * 2);
        return;
    }
    for (int r = row; r < row + rows; ++r)
        for (int c = col; c < col + width; ++c) {
            // Cells off the screen still take their two bytes, so that RestoreRegion, which walks
            // the same rectangle in the same order, stays in step. It skips them through SetCell.
            platform::Cell cell = OnScreen(r, c) ? p.Screen.Frame.at(r, c) : platform::Cell{' ', 0};
            buffer[i++] = cell.Ch;
            buffer[i++] = cell.Attr;
        }
}

void DrawFrame(ScreenContext& p, int top, int left, int bottom, int right, uint8_t textAttr, uint8_t frameAttr,
               std::string_view fc) {
    // The frame characters are, in order: top left, top right, bottom left, bottom right,
    // vertical, horizontal. A string with fewer than six gives blanks for the rest.
    auto ch = [&](int i) { return static_cast<uint8_t>(i < static_cast<int>(fc.size()) ? fc[i] : ' '); };
    SetCell(p, bottom, right, ch(3), frameAttr);
    SetCell(p, bottom, left, ch(2), frameAttr);
    SetCell(p, top, right, ch(1), frameAttr);
    SetCell(p, top, left, ch(0), frameAttr);
    for (int c = left + 1; c < right; ++c) SetCell(p, top, c, ch(5), frameAttr);
    for (int c = left + 1; c < right; ++c) SetCell(p, bottom, c, ch(5), frameAttr);
    for (int r = top + 1; r < bottom; ++r) SetCell(p, r, left, ch(4), frameAttr);
    for (int r = top + 1; r < bottom; ++r) SetCell(p, r, right, ch(4), frameAttr);
    // A box without a cell between its frame lines has no interior to fill.
    if (bottom - top >= 2 && right - left >= 2)
        FillRegion(p, top + 1, left + 1, bottom - top - 1, right - left - 1, ' ', textAttr);
}

void ShadowCell(ScreenContext& p, int row, int col, int shadowType, uint8_t shadowAttr) {
    if (!OnScreen(row, col)) return;
    platform::Cell& cell = p.Screen.Frame.at(row, col);
    static constexpr uint8_t ShadowChars[] = {0, 0, 219, 176, 177, 178};
    // Types come in pairs, odd for a shadow on the left and even for the right: 1 and 2 give kind
    // 1, 9 and 10 give kind 5. Kind 1 changes only the attribute, so the text beneath still shows.
    // The table ends at kind 5; PaintBox calls this for types 1 to 10 only.
    int kind = (shadowType + 1) / 2;  // 1..5
    if (kind > 1) cell.Ch = ShadowChars[kind];
    cell.Attr = shadowAttr;
    Written(p);
}

// Writes n characters into cells in one attribute. Most texts drawn are
// labels and values of a few to a few dozen characters, so the copy goes
// sixteen, eight, then four characters a step before the last few.
void CopyText(platform::Cell* out, const char* text, long n, uint8_t attr) {
    const auto* in = reinterpret_cast<const uint8_t*>(text);
#ifdef __SSE2__
    static_assert(sizeof(platform::Cell) == 2 && offsetof(platform::Cell, Attr) == 1);
    const __m128i attrs = _mm_set1_epi8(static_cast<char>(attr));
    for (; n >= 16; n -= 16, in += 16, out += 16) {
        // Interleaving 16 characters with 16 copies of the attribute gives 32 bytes, which are 16
        // finished cells: the low half makes the first 8, the high half the next 8. This relies on
        // the cell layout asserted above.
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(chars, attrs));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(chars, attrs));
    }
    // At most 15 characters are left here, so one step of eight and one of four are enough. A text
    // of 31 goes as 16, 8, 4 and then 3 single cells.
    if (n >= 8) {
        const __m128i chars = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(chars, attrs));
        n -= 8, in += 8, out += 8;
    }
    if (n >= 4) {
        uint32_t four;
        // Copied through memcpy because the text may stand at any alignment.
        std::memcpy(&four, in, 4);
        const __m128i chars = _mm_cvtsi32_si128(static_cast<int>(four));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(chars, attrs));
        n -= 4, in += 4, out += 4;
    }
#endif
    // Without SSE2 this loop copies the whole text.
    for (; n > 0; --n) *out++ = {*in++, attr};
}

}  // namespace

void PutText(ScreenContext& p, int row, int col, std::string_view text, uint8_t attr) {
    // No clipping: text past the end of a row continues on the next one.
    // The part that falls on the screen is found first, so that the copy
    // itself has no test per character.
    constexpr long Cells = ScreenRows * ScreenCols;
    // The cell index of the first character, counted from 0 across the rows; it is negative when
    // the text starts before the screen. Row 1, column -1 gives -2, so `from` is 2 and the third
    // character lands in the first cell. On a later row, a column below 1 falls at the end of the
    // row above.
    long offset = (row - 1L) * ScreenCols + (col - 1L);
    long from = std::max(0L, -offset);
    long to = std::min(static_cast<long>(text.size()), Cells - offset);
    if (from < to) CopyText(p.Screen.Frame.Cells.data() + offset + from, text.data() + from, to - from, attr);
    Written(p);
}

void FillRegion(ScreenContext& p, int row, int col, int rows, int width, uint8_t ch, uint8_t attr) {
    // The part on the screen is found first, so that each row is one fill.
    const int top = std::max(row, 1), bottom = std::min(row + rows - 1, ScreenRows);
    // Unlike PutText, a region is cut at both sides and does not run on into the next row.
    const int left = std::max(col, 1), right = std::min(col + width - 1, ScreenCols);
    if (top > bottom || left > right) return;
    auto& f = p.Screen.Frame;
    Written(p);
    // The end pointer is taken from the last cell plus one, so that at() is not asked for a column
    // past the row.
    for (int r = top; r <= bottom; ++r) std::fill(&f.at(r, left), &f.at(r, right) + 1, platform::Cell{ch, attr});
}

// Recolours cells and leaves their characters alone, which is how a highlight bar is put on and
// taken off.
void SetRegionAttr(ScreenContext& p, int row, int col, int rows, int width, uint8_t attr) {
    Written(p);
    for (int r = row; r < row + rows; ++r)
        for (int c = col; c < col + width; ++c)
            if (OnScreen(r, c)) p.Screen.Frame.at(r, c).Attr = attr;
}

void RestoreRegion(ScreenContext& p, int row, int col, int rows, int width, int shadowType,
                   const std::vector<uint8_t>& buffer) {
    // Widens the box by its shadow just as PaintBox did when saving: one row below and two
    // columns, on the left for odd types. The two have to agree, or the cells come back shifted.
    if (shadowType != 0) {
        rows += 1;
        width += 2;
        if (shadowType % 2 == 1) col -= 2;
    }
    size_t i = 0;
    for (int r = row; r < row + rows; ++r)
        for (int c = col; c < col + width; ++c) {
            // A buffer that runs out ends the restore, so an empty one puts nothing back.
            if (i + 1 >= buffer.size()) return;
            SetCell(p, r, c, buffer[i], buffer[i + 1]);
            i += 2;
        }
}

void PutCentred(ScreenContext& p, int row, int left, int right, std::string_view text, uint8_t attr) {
    // Both halves round down: 10 characters between 1 and 80 start at 39 + 1 - 5 = 35.
    int col = (right - left) / 2 + left - static_cast<int>(text.size()) / 2;
    PutText(p, row, col, text, attr);
}

void PaintBox(ScreenContext& p, int row, int col, int height, int width, uint8_t textAttr, uint8_t frameAttr,
              std::string_view frameChars, uint8_t shadowAttr, int shadowType, int explode,
              std::vector<uint8_t>* saveBuffer) {
    // An empty buffer means nothing is saved, so a caller that wants the cells back has to pass
    // one already filled, as OpenWindow does. Saving comes before the first DrawFrame, which
    // overwrites the cells.
    if (saveBuffer && !saveBuffer->empty()) {
        if (shadowType != 0) {
            int saveCol = shadowType % 2 == 1 ? col - 2 : col;
            SaveRegion(p, row, saveCol, height + 1, width + 2, *saveBuffer);
        } else {
            SaveRegion(p, row, col, height, width, *saveBuffer);
        }
    }
    int top = row, left = col, bottom = row + height - 1, right = col + width - 1;
    if (explode == 1) {
        // Grow from a 3 x 3 box around the centre. The delay has no meaning on
        // a terminal that only sees finished frames, so only the end result shows.
        int cc = right - (right - left) / 2, cr = bottom - (bottom - top) / 2;
        // The limits keep the starting box inside the final one when that is smaller than 3 x 3.
        int l = std::max(left, cc - 1), r = std::min(right, cc + 1);
        int t = std::max(top, cr - 1), b = std::min(bottom, cr + 1);
        for (;;) {
            DrawFrame(p, t, l, b, r, textAttr, frameAttr, frameChars);
            if (l == left && r == right && t == top && b == bottom) break;
            // Each step adds three columns a side but one row, and stops at the final edges. All
            // four sides reach them in the end, which is what ends the loop.
            l = std::max(left, l - 3);
            r = std::min(right, r + 3);
            t = std::max(top, t - 1);
            b = std::min(bottom, b + 1);
        }
    }
    DrawFrame(p, top, left, bottom, right, textAttr, frameAttr, frameChars);

    if (shadowType >= 1 && shadowType <= 10) {
        int r2 = bottom, c2 = right;
        // The shadow starts one row down and is shifted two columns. For a box at row 5, column
        // 10, 4 high and 20 wide, an even type shades columns 30 and 31 on rows 6 to 8, then
        // columns 12 to 31 on row 9. An odd type shades columns 8 and 9, and columns 8 to 27 on
        // row 9.
        if (shadowType % 2 == 0) {
            for (int r = row + 1; r <= r2; ++r) {
                ShadowCell(p, r, c2 + 1, shadowType, shadowAttr);
                ShadowCell(p, r, c2 + 2, shadowType, shadowAttr);
            }
            for (int c = col + 2; c <= c2 + 2; ++c) ShadowCell(p, r2 + 1, c, shadowType, shadowAttr);
        } else {
            for (int r = row + 1; r <= r2 + 1; ++r) {
                ShadowCell(p, r, col - 2, shadowType, shadowAttr);
                ShadowCell(p, r, col - 1, shadowType, shadowAttr);
            }
            for (int c = col - 2; c <= c2 - 2; ++c) ShadowCell(p, r2 + 1, c, shadowType, shadowAttr);
        }
    }
}

platform::Cell CellAt(const ScreenContext& p, int row, int col) {
    if (!OnScreen(row, col)) return {};
    return p.Screen.Frame.at(row, col);
}

// The result has `width` characters even where the range leaves the screen; those places take the
// character of a default cell.
std::string TextAt(const ScreenContext& p, int row, int col, int width) {
    std::string out;
    for (int c = col; c < col + width; ++c) out.push_back(static_cast<char>(CellAt(p, row, c).Ch));
    return out;
}

void InitWindowing(ScreenContext& p) {
    ScreenState& s = p.Screen;
    s.ExplodeDelay = 500;
    s.Depth = 0;
    s.Levels = {};
    // Each style lists its characters in the order DrawFrame reads them.
    s.BoxStyle[0] = std::string(6, ' ');
    s.BoxStyle[1] = "\xDA\xBF\xC0\xD9\xB3\xC4";
    s.BoxStyle[2] = "\xC9\xBB\xC8\xBC\xBA\xCD";
    s.BoxStyle[3] = "\xD5\xB8\xD4\xBE\xB3\xCD";
    s.BoxStyle[4] = "";
    platform::Frame& f = s.Frame;
    // The base level takes its colour from the cell under the cursor, so text written with no
    // window open matches what is already there. The level has to be filled in after Levels is
    // reset above.
    s.Levels[0].TextAttr = CellAt(p, f.CursorRow, f.CursorCol).Attr;
    s.Levels[0].Row = 1;
    s.Levels[0].Col = 1;
    s.Levels[0].Height = ScreenRows;
    s.Levels[0].Width = ScreenCols;
    p.Keys.MouseOn = p.Console->MousePresent();
    p.Keys.MouseXThreshold = 1;
}

void OpenWindow(ScreenContext& p, int row, int col, int height, int width, uint8_t textAttr, uint8_t frameAttr,
                int style, uint8_t shadowAttr, int shadowType, int explode) {
    ScreenState& s = p.Screen;
    if (s.Depth >= MaxWindows) return;  // callers never nest deeper
    // The cursor is kept in the level being covered, not in the new one, because CloseWindow reads
    // it from the level it returns to.
    s.Levels[s.Depth].SavedCursorRow = s.Frame.CursorRow;
    s.Levels[s.Depth].SavedCursorCol = s.Frame.CursorCol;
    ++s.Depth;
    Window& w = s.Levels[s.Depth];
    // The size has to match what PaintBox saves. A box of 3 by 20 takes 60 cells, or 120 bytes;
    // with a shadow it is 4 by 22, 88 cells and 176 bytes.
    size_t cells = shadowType > 0 ? static_cast<size_t>(width + 2) * (height + 1) : static_cast<size_t>(width) * height;
    // Filled rather than left empty, since PaintBox saves only into a buffer that has something in
    // it.
    w.Save.assign(cells * 2, ' ');
    w.Row = row;
    w.Col = col;
    w.Height = height;
    w.Width = width;
    w.TextAttr = textAttr;
    w.ShadowType = shadowType;
    int st = std::clamp(style, 0, 4);
    PaintBox(p, row, col, height, width, textAttr, frameAttr, s.BoxStyle[st], shadowAttr, shadowType, explode,
             &w.Save);
    // The cursor goes to the first interior cell, just inside the frame.
    MoveCursor(p, row + 1, col + 1);
    SetTextAttr(p, textAttr);
}

void CloseWindow(ScreenContext& p) {
    ScreenState& s = p.Screen;
    // Level 0 has no saved cells and cannot be closed.
    if (s.Depth == 0) return;
    Window& w = s.Levels[s.Depth];
    RestoreRegion(p, w.Row, w.Col, w.Height, w.Width, w.ShadowType, w.Save);
    w.Save.clear();
    --s.Depth;
    const Window& below = s.Levels[s.Depth];
    // Position and output attribute return to those of the level below. Cursor visibility is not
    // kept per level, so it stays as last set.
    MoveCursor(p, below.SavedCursorRow, below.SavedCursorCol);
    SetTextAttr(p, below.TextAttr);
}

const Window& TopWindow(const ScreenContext& p) { return p.Screen.Levels[p.Screen.Depth]; }

void WinPut(ScreenContext& p, int relRow, int relCol, std::string_view text) {
    const Window& w = TopWindow(p);
    // Offsets count from the frame: 0 is the frame itself and 1 the first interior row or column.
    // The text is not cut at the window's right edge.
    PutText(p, w.Row + relRow, w.Col + relCol, text, w.TextAttr);
}

void WinPutCentred(ScreenContext& p, int relRow, std::string_view text) {
    const Window& w = TopWindow(p);
    PutText(p, w.Row + relRow, w.Width / 2 + w.Col - static_cast<int>(text.size()) / 2, text, w.TextAttr);
}

void WinTitle(ScreenContext& p, int position, uint8_t attr, std::string_view text) {
    const Window& w = TopWindow(p);
    const int top = w.Row, left = w.Col, bottom = w.Row + w.Height - 1;
    const int len = static_cast<int>(text.size());
    const int centred = w.Width / 2 + left - len / 2;  // as PutCentred over left..left + width
    int row = top, col = left + 2;
    // Positions 1 to 3 are left, centre and right on the top line, 4 to 6 the same on the bottom
    // line. A left or right title leaves one frame cell between itself and the corner; other
    // numbers draw nothing.
    switch (position) {
        case 1: break;
        case 2: col = centred; break;
        case 3: col = left + w.Width - len - 2; break;
        case 4: row = bottom; break;
        case 5:
            row = bottom;
            col = centred;
            break;
        case 6:
            row = bottom;
            col = left + w.Width - len - 2;
            break;
        default: return;
    }
    // A title never covers the corners of its frame.
    const int first = std::max(col, left + 1), last = std::min(col + len - 1, left + w.Width - 2);
    if (last < first) return;
    // A title too long for its box loses characters at the side that overruns. One of 12, centred
    // on a box 10 wide at column 1, gets col 0, so first is 2 and last 9, and its characters 3 to
    // 10 are drawn.
    PutText(p, row, first, text.substr(static_cast<size_t>(first - col), static_cast<size_t>(last - first + 1)), attr);
}

void ScrollWindow(ScreenContext& p, char direction) {
    const Window& w = TopWindow(p);
    int top = w.Row + 1, bottom = w.Row + w.Height - 2;
    int left = w.Col + 1, right = w.Col + w.Width - 2;
    if (bottom < top || right < left) return;
    auto& f = p.Screen.Frame;
    Written(p);
    // Any letter but U scrolls down. Only the interior moves, attributes included, and the row set
    // free is blanked in the window's colour.
    bool up = direction == 'U' || direction == 'u';
    if (up) {
        // Rows are copied from the top down here and from the bottom up below, so that each row is
        // read before it is overwritten.
        for (int r = top; r < bottom; ++r)
            for (int c = left; c <= right; ++c) f.at(r, c) = f.at(r + 1, c);
        FillRegion(p, bottom, left, 1, right - left + 1, ' ', w.TextAttr);
    } else {
        for (int r = bottom; r > top; --r)
            for (int c = left; c <= right; ++c) f.at(r, c) = f.at(r - 1, c);
        FillRegion(p, top, left, 1, right - left + 1, ' ', w.TextAttr);
    }
}

void SetTextAttr(ScreenContext& p, uint8_t attr) { p.Screen.OutputAttr = attr; }

void ClearScreen(ScreenContext& p, uint8_t attr) {
    ScreenState& s = p.Screen;
    // Cleared in this attribute and not written since: the cells are blank already.
    if (s.ClearedAt != s.Writes || s.ClearedAttr != attr) {
        FillRegion(p, 1, 1, ScreenRows, ScreenCols, ' ', attr);
        // Taken after the fill, which itself raises the count; taken before, the two would differ
        // and the next call would clear again.
        s.ClearedAt = s.Writes;
        s.ClearedAttr = attr;
    }
    MoveCursor(p, 1, 1);
}

void MoveCursor(ScreenContext& p, int row, int col) {
    // Clamped so that the cursor stays on a real cell whatever the caller asks for.
    p.Screen.Frame.CursorRow = std::clamp(row, 1, ScreenRows);
    p.Screen.Frame.CursorCol = std::clamp(col, 1, ScreenCols);
}

void ShowCursor(ScreenContext& p, bool visible) { p.Screen.Frame.CursorVisible = visible; }

void SetCursorShape(ScreenContext& p, CursorShape shape) {
    bool mono = p.Settings.DisplayType == 0;
    auto& f = p.Screen.Frame;
    switch (shape) {
        case CursorShape::Underline:
            f.CursorStart = mono ? 12 : 6;
            f.CursorEnd = mono ? 13 : 7;
            break;
        case CursorShape::Block:
            f.CursorStart = 0;
            f.CursorEnd = mono ? 13 : 7;
            break;
        case CursorShape::HalfBlock:
            f.CursorStart = mono ? 9 : 4;
            f.CursorEnd = mono ? 13 : 7;
            break;
    }
}

int DetectDisplay(ScreenContext& p) { return p.Console->DisplayType(); }


// The cursor's position, shape and visibility are part of the frame, so changes to them also wait
// for this call.
void FlushScreen(ScreenContext& p, bool waiting) { p.Console->Present(p.Screen.Frame, waiting); }

bool FrameDue(ScreenContext& p) { return p.Console->FrameDue(); }

}  // namespace vora
