/*
 * Places a framed menu window around a column and runs a vertical menu in it. The window must be
 * opened first, with the same items, since the menu draws in the top window.
 */
#include "ui/menu_window.h"

#include <algorithm>

#include "app/program.h"
#include "ui/menus.h"

namespace vora {
namespace {

size_t Longest(const std::vector<std::string>& items) {
    size_t n = 0;
    for (const std::string& item : items) n = std::max(n, item.size());
    return n;
}

}  // namespace

void OpenMenuWindow(Program& p, const std::vector<std::string>& items, int row, int height, int centre) {
    const int longest = static_cast<int>(Longest(items));
    const int width = longest + 4;
    // With a longest item of 10 and centre 75, left starts at 70 and moves to 65, where 65 + 14 =
    // 79.
    int left = centre - longest / 2;
    while (left + width > 79) --left;
    left = std::max(left, 2);
    OpenWindow(p, row, left, height, width, p.settings.TextAttr, p.settings.TextAttr, 1);
}

int MenuWindowChoice(Program& p, std::vector<std::string> items, int& last) {
    const Settings& s = p.settings;
    const size_t longest = Longest(items);
    // Equal lengths make the centred items line up on the left.
    for (std::string& item : items) item.resize(longest, ' ');
    int selected = 0;
    VerticalMenu(p, items, std::string(items.size(), '1'), selected, last, s.HighlightAttr, s.HighlightAttr,
                 s.TextAttr, kMenuBarRow, true);
    if (selected != 0) last = selected;
    return selected;
}

}  // namespace vora
