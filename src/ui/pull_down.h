// A pull-down of a menu bar: its window placed by PlacePullDown, and its menu.
#pragma once

#include <string>
#include <vector>

#include "ui/menus.h"

namespace vora {

struct ScreenContext;

// The left column and width of a pull-down for `items` centred on `centre`.
struct PullDownPlace {
    int Left;
    int Width;
};
PullDownPlace PlacePullDown(const std::string* items, int count, int centre);

// Opens the pull-down's window at `row`, `height` rows high, around column `centre`.
void OpenPullDown(ScreenContext& p, const std::vector<std::string>& items, int row, int height, int centre);

// Runs the menu of the open pull-down, every item enabled, first letters
// highlighted, and says how it ended. `last` is the item to start on, and
// becomes the item chosen. Under a menu bar, Left and Right end it.
MenuOutcome PullDownChoice(ScreenContext& p, const std::vector<std::string>& items, int& last,
                           MenuPlace place = MenuPlace::Alone);

}  // namespace vora
