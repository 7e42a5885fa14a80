// Pull-down and stand-alone menus, and the horizontal menu bar. Both draw in
// the top window, which the caller opens before and closes after.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vora {

struct ScreenContext;

// Highlight styles of a vertical menu.
// Which items of a menu can be chosen: entry i-1 for item i; items past the
// end are disabled.
using EnabledItems = std::vector<bool>;
inline EnabledItems AllEnabled(size_t count) { return EnabledItems(count, true); }

enum MenuStyle {
    kMenuBarRow = 1,      // a bar across the whole interior row
    kMenuBarItem = 2,     // a bar over the item text and one cell each side
    kMenuPointer = 3,     // no bar: a pointer two columns left of the item
};

// One item per interior row (item i on row i), centred. `enabled` says which
// items can be chosen; disabled items are skipped
// and drawn in `disabledAttr`. `selected` is the item to start on (0: use
// `last`, or 1); on return the chosen item, or 0 for Esc, no enabled item, or
// leaving sideways to the menu bar (then p.ui.BarStep says which way).
// With `letters`, each enabled item's first letter is shown in `letterAttr`
// and typing it chooses the item (the last item with that letter wins).
// Returns `selected`.
int VerticalMenu(ScreenContext& p, const std::vector<std::string>& items, const EnabledItems& enabled, int& selected,
                 int& last, uint8_t highlightAttr, uint8_t letterAttr, uint8_t disabledAttr, int style,
                 bool letters);

// Items on one line at window row + rowOffset: item 1 at window column + gap,
// each further item `gap` columns after the end of the one before. While a
// pull-down is open (p.ui.PullDownOpen), the bar moves by p.ui.BarStep and
// returns the new item at once, so that Left and Right walk across the
// pull-downs. Returns the chosen item (also in `selected`), or 0 for Esc.
int MenuBar(ScreenContext& p, const std::vector<std::string>& items, const EnabledItems& enabled, int& selected, int& last,
            uint8_t highlightAttr, uint8_t letterAttr, bool letters, int gap, int rowOffset);

}  // namespace vora
