// A stand-alone menu in its own window, placed like every pull-down: the
// window centred on a column, as wide as the longest item plus 4, kept
// inside the screen.
#pragma once

#include <string>
#include <vector>

namespace vora {

struct Program;

// Opens the window at `row`, `height` rows high, around column `centre`.
void OpenMenuWindow(Program& p, const std::vector<std::string>& items, int row, int height, int centre);

// The menu in the open window: every item enabled, padded to the longest,
// first letters highlighted. `last` is the item to start on and becomes the
// one chosen. Returns the item, or 0 for Esc.
int MenuWindowChoice(Program& p, std::vector<std::string> items, int& last);

}  // namespace vora
