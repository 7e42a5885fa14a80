/*
 * Draws a menu's pull-down window, runs the choice in it and clears the bar's flags. Callers open
 * the window once, ask for choices as often as needed, then close it themselves.
 */
#include "app/pull_down.h"

#include "app/program.h"
#include "app/startup.h"
#include "ui/menus.h"

namespace vora {

void OpenPullDown(Program& p, const std::vector<std::string>& items, int row, int height, int centre) {
    const PullDownPlace place = PlacePullDown(items.data(), static_cast<int>(items.size()), centre);
    const uint8_t text = p.settings.TextAttr;
    OpenWindow(p, row, place.left, height, place.width, text, text, 1);
}

int PullDownChoice(Program& p, const std::vector<std::string>& items, int& last) {
    const Settings& s = p.settings;
    // Callers take 0 as the pull-down being left; last then keeps its item, so after choices 3 and
    // 0 it is still 3.
    int selected = 0;
    VerticalMenu(p, items, std::string(items.size(), '1'), selected, last, s.HighlightAttr, s.HighlightAttr,
                 s.TextAttr, kMenuBarRow, true);
    if (selected != 0) last = selected;  // shown again, the pull-down starts on the item chosen
    return selected;
}

void ResetMenuBarState(Program& p) {
    p.ui.BarActive = false;
    p.ui.PullDownOpen = false;
    p.ui.BarStep = 0;
}

}  // namespace vora
