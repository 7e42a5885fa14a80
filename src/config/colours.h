// Colour names, the configured colour pairs and the attributes made from them.
#pragma once

#include <string>
#include <string_view>

namespace vora {

struct Program;

// The colour number of a name (capitals, compared exactly); unknown names give 0.
int ColourNumber(std::string_view name);

// The name of a colour number; 1 and 9 are named after the underline of a
// monochrome display there. A number without a name gives "".
std::string ColourName(int number, bool monochrome);

// Reads "FG/BG" into palette entries k (foreground) and k + 1 (background);
// the background is taken only if it is 0 to 7, else the entry keeps its value.
void ParseColourPair(Program& p, std::string_view text, int k);

// Repairs pairs that cannot be read (same colour on itself; colours a
// monochrome display cannot show), rebuilds the three text forms and applies them.
void NormaliseColours(Program& p);

// The screen-text, highlight and data attributes from the palette.
void ApplyColours(Program& p);

}  // namespace vora
