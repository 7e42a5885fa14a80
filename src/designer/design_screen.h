// The design on the screen: drawing it, placing a block of text with the
// arrows, and sizing a data area.
#pragma once

#include <string>

namespace vora {

struct Program;

// Clears the screen and draws the header and every field (label, then a
// data area of the field's width).
void DrawDesign(Program& p);

// Lets the user move the block `label` followed by `width` data cells,
// starting at (row, col), until Enter; row and col return the place chosen.
void PlaceText(Program& p, const std::string& label, int width, int& row, int& col);

// Lets the user size the data area starting at (row, col) from width 0 with
// Right and Left until Enter; returns the width.
int SizeDataArea(Program& p, int row, int col);

// Paints `width` blank cells at (row, col) in the screen-text colours.
void BlankCells(Program& p, int row, int col, int width);

}  // namespace vora
