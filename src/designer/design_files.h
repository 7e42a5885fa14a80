// The files a design is saved as: the ScreenFile and CalcFile texts, and
// the rules that keep typed names and prompts safe inside them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vora {

struct FieldTable;

// A name without its marks: one leading "@" (report field), then one
// leading "#" (total field). This is the label shown on the screen.
std::string_view LabelOf(std::string_view name);

// Typed text made safe for the ScreenFile: double quotes become apostrophes
// and the bytes that would end a line or the file become blanks.
std::string SafeText(std::string_view typed);

// The ScreenFile bytes of a design held in `t` (names with their marks,
// label columns, header at row/column 0 when none is placed).
std::string ScreenFileText(const FieldTable& t);

// The CalcFile bytes: the "VARIABLES:" block first, then one section for
// each field with a calculation, in field order.
std::string CalcFileText(const FieldTable& t);

// A CalcBlock cut into its lines (it stops at the first empty piece), and
// lines joined back into a CalcBlock (each followed by a NUL).
std::vector<std::string> SplitCalcBlock(std::string_view block);
std::string JoinCalcBlock(const std::vector<std::string>& lines);

}  // namespace vora
