// A scrolling list of any length in the top window (opened by the caller).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vora {

struct ScreenContext;

// Results beside the item numbers.
constexpr int kPickF10 = 1000;  // F10; Ins gives 1000 + item, Del item - 1000

// Shows `items` from `start` (1 if out of range) and lets the user move with
// the arrows, PgUp, PgDn, Home and End. Returns 0 for Esc, the item for
// Enter, 1000 for F10, 1000 + item for Ins and item - 1000 for Del.
int PickList(ScreenContext& p, const std::vector<std::string>& items, int start, uint8_t highlightAttr);

}  // namespace vora
