// The file picker: files of the current directory matching a pattern, then
// its directories, then the other drives; the user may walk into
// directories and drives before choosing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vora {

struct Program;

// Shows the picker window at (row, col), at most `maxHeight` rows high, and
// returns the chosen file's full path. For a pattern other than "*.*" the
// name comes back without its extension. A path ending in "/" means that
// nothing was chosen. The current directory is the same afterwards.
std::string FilePicker(Program& p, std::string_view pattern, int row, int col, int maxHeight, uint8_t textAttr,
                       uint8_t frameAttr, int style, uint8_t shadowAttr, int shadowType, int explode,
                       uint8_t highlightAttr);

}  // namespace vora
