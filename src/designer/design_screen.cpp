/*
 * Paints a design and runs the two key loops with which the user places a block of text and sizes
 * a data area. Positions are counted from 1, and a field is drawn as its label followed directly
 * by its data cells. PlaceText keeps the cells under the moving block and puts them back at each
 * step, while SizeDataArea paints or blanks one cell per key. Both leave traces on the screen, so
 * callers redraw with DrawDesign afterwards.
 */
#include "designer/design_screen.h"

#include <vector>

#include "designer/design_files.h"
#include "program/program.h"
#include "ui/keys.h"

namespace vora {
namespace {

// New blocks start on row 23, one below this limit: they can move up from there but not down again
// past row 22.
constexpr int LowestPlacingRow = 22;

void ShowWidth(Program& p, int width) {
    std::string text = std::to_string(width);
    // Padding to six characters wipes the digits of a longer number shown before.
    text.resize(6, ' ');
    PutText(p, 25, 73, text, p.Settings.TextAttr);
}

void HelpLine(Program& p, const std::string& text) {
    PutText(p, 24, 1, p.Settings.Blanks79, p.Settings.TextAttr);
    PutText(p, 24, 2, text, p.Settings.TextAttr);
}

void ClearHelpLine(Program& p) { PutText(p, 24, 1, p.Settings.Blanks79, p.Settings.TextAttr); }

// The cells a block covers, kept so they can be put back when it moves on.
struct Covered {
    int Row, Col;
    std::vector<platform::Cell> Cells;
};

Covered Save(Program& p, int row, int col, int length) {
    Covered c{row, col, {}};
    // Cells past column 80 are not saved, so the list can be shorter than `length`; Restore goes
    // by the list.
    for (int i = 0; i < length && col + i <= 80; ++i) c.Cells.push_back(CellAt(p, row, col + i));
    return c;
}

void Restore(Program& p, const Covered& c) {
    // Cells are written back one at a time because each has its own colours.
    for (size_t i = 0; i < c.Cells.size(); ++i)
        PutText(p, c.Row, c.Col + static_cast<int>(i), std::string(1, static_cast<char>(c.Cells[i].Ch)),
                c.Cells[i].Attr);
}

void DrawBlock(Program& p, const std::string& label, int width, int row, int col) {
    PutText(p, row, col, label, p.Settings.HighlightAttr);
    PutText(p, row, col + static_cast<int>(label.size()), std::string(static_cast<size_t>(width), ' '),
            p.Settings.DataAttr);
}

}  // namespace

void BlankCells(Program& p, int row, int col, int width) {
    // A negative width would turn into a huge string length in the cast, so it is stopped here.
    if (width > 0 && col <= 80) PutText(p, row, col, std::string(static_cast<size_t>(width), ' '), p.Settings.TextAttr);
}

void DrawDesign(Program& p) {
    const FieldTable& t = p.Fields;
    const Settings& s = p.Settings;
    ClearScreen(p, s.TextAttr);
    const HeaderDef& h = t.Header;
    if (h.Row > 0 && h.Column > 0) PutText(p, h.Row, h.Column, h.Text, s.HighlightAttr);
    for (const FieldDef& f : t.Fields()) {
        std::string_view label = LabelOf(f.Name);
        PutText(p, f.Row, f.Column, label, s.TextAttr);
        PutText(p, f.Row, f.Column + static_cast<int>(label.size()), std::string(static_cast<size_t>(f.Width), ' '),
                s.DataAttr);
    }
}

void PlaceText(Program& p, const std::string& label, int width, int& row, int& col) {
    const int length = static_cast<int>(label.size()) + width;
    HelpLine(p, "Use the cursor to position the text on the screen, then press Enter.");
    ShowWidth(p, width);
    ShowCursor(p, false);
    const int startRow = row, startCol = col;
    // The starting place is blanked before it is saved. Otherwise the first move would put the
    // block's old picture back there.
    BlankCells(p, startRow, startCol, length);
    Covered under = Save(p, row, col, length);
    DrawBlock(p, label, width, row, col);
    for (;;) {
        KeyPair k = GetKey(p);
        if (k.First == key::Enter) break;
        // Arrow keys arrive with a first code of 0. Other keys, Esc included, are ignored, so
        // Enter is the sole way out.
        if (k.First != 0) continue;
        int r = row, c = col;
        if (k.Second == key::Up && row > 1) --r;
        if (k.Second == key::Down && row < LowestPlacingRow) ++r;
        if (k.Second == key::Left && col > 1) --c;
        // The block's last cell may reach column 79: with length 10, the start column stops at 70.
        if (k.Second == key::Right && col + length - 1 < 79) ++c;
        if (r == row && c == col) continue;
        // Restoring must come before the next Save. The block moves by one cell and overlaps its
        // old place, so Save would otherwise pick up the block itself.
        Restore(p, under);
        row = r;
        col = c;
        under = Save(p, row, col, length);
        DrawBlock(p, label, width, row, col);
    }
    BlankCells(p, startRow, startCol, length);
    ClearHelpLine(p);
}

int SizeDataArea(Program& p, int row, int col) {
    HelpLine(p, "Use the cursor to size the datafield, then press Enter.");
    int width = 0;
    ShowWidth(p, width);
    ShowCursor(p, true);
    for (;;) {
        // A full area ends at column 80, where col + width is 81, so the cursor is held at 80.
        MoveCursor(p, row, std::min(col + width, 80));
        KeyPair k = GetKey(p);
        if (k.First == key::Enter) break;
        // The width can grow to 81 - col: an area starting at column 71 takes at most 10 cells.
        if (k.First == 0 && k.Second == key::Right && col + width <= 80) {
            PutText(p, row, col + width, " ", p.Settings.DataAttr);
            ++width;
        } else if (k.First == 0 && k.Second == key::Left && width > 0) {
            // The width shrinks first, so that col + width is the last painted cell, the one to
            // blank.
            --width;
            PutText(p, row, col + width, " ", p.Settings.TextAttr);
        }
        ShowWidth(p, width);
    }
    PutText(p, 25, 73, "      ", p.Settings.TextAttr);
    ClearHelpLine(p);
    ShowCursor(p, false);
    return width;
}

}  // namespace vora
