// A pull-down of a menu bar: its window placed by PlacePullDown, and its menu.
#pragma once

#include <string>
#include <vector>

namespace vora {

struct ScreenContext;

// The left column and width of a pull-down for `items` centred on `centre`.
struct PullDownPlace {
    int left;
    int width;
};
PullDownPlace PlacePullDown(const std::string* items, int count, int centre);

// Opens the pull-down's window at `row`, `height` rows high, around column `centre`.
void OpenPullDown(ScreenContext& p, const std::vector<std::string>& items, int row, int height, int centre);

// Runs the menu of the open pull-down, every item enabled, first letters
// highlighted. Returns the chosen item, or 0 for Esc and for leaving it
// sideways (then p.ui.BarStep says which way). `last` is the item to start
// on, and becomes the item chosen.
int PullDownChoice(ScreenContext& p, const std::vector<std::string>& items, int& last);

// Forgets the bar's cross-over state, so that the next bar waits for a key.
void ResetMenuBarState(ScreenContext& p);

}  // namespace vora
