/*
 * Sizes and opens a pull-down's window around a centre column, then runs a vertical menu in it.
 * PullDownChoice draws in the top window, so OpenPullDown has to come first.
 */
#include "ui/pull_down.h"

#include <algorithm>

#include "ui/screen_context.h"

namespace vora {
namespace {

// Every item blank-padded to the longest, so that the items stand aligned.
std::vector<std::string> Padded(const std::vector<std::string>& items) {
    size_t longest = 0;
    for (const std::string& item : items) longest = std::max(longest, item.size());
    std::vector<std::string> padded = items;
    for (std::string& item : padded) item.resize(longest, ' ');
    return padded;
}

}  // namespace

PullDownPlace PlacePullDown(const std::string* items, int count, int centre) {
    int longest = 0;
    for (int i = 0; i < count; ++i) longest = std::max(longest, static_cast<int>(items[i].size()));
    // Longest item 12, centre 70: left is 64 and width 16, the frame and a blank column each side
    // included. That reaches 80, so left moves to 63. The floor of 2 wins over the right edge for
    // very long items, as the width is not cut.
    int left = centre - longest / 2;
    int width = longest + 4;
    while (left + width > 79) --left;
    if (left < 2) left = 2;
    return {left, width};
}

void OpenPullDown(ScreenContext& p, const std::vector<std::string>& items, int row, int height, int centre) {
    const PullDownPlace place = PlacePullDown(items.data(), static_cast<int>(items.size()), centre);
    const uint8_t text = p.Settings.TextAttr;
    OpenWindow(p, row, place.Left, height, place.Width, text, text, 1);
}

MenuOutcome PullDownChoice(ScreenContext& p, const std::vector<std::string>& items, int& last, MenuPlace place) {
    const ScreenSettings& s = p.Settings;
    // 0 makes the menu start on `last`.
    int selected = 0;
    const MenuOutcome outcome = VerticalMenu(p, Padded(items), AllEnabled(items.size()), selected, last,
                                             s.HighlightAttr, s.HighlightAttr, s.TextAttr, MenuBarRow, true, place);
    if (outcome.chosen()) last = outcome.Item;  // shown again, the pull-down starts on the item chosen
    return outcome;
}

}  // namespace vora
