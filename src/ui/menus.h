// Pull-down and stand-alone menus, and the horizontal menu bar. Both draw in
// the top window, which the caller opens before and closes after. Each is a
// widget that holds its own state and answers a key with an outcome; the entry
// points run one until it ends (ui/modal.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/keys.h"

namespace vora {

struct ScreenContext;

// Which items of a menu can be chosen: entry i-1 for item i; items past the
// end are disabled.
using EnabledItems = std::vector<bool>;
inline EnabledItems AllEnabled(size_t count) { return EnabledItems(count, true); }

// Highlight styles of a vertical menu.
enum MenuStyle {
    MenuBarRow = 1,      // a bar across the whole interior row
    MenuBarItem = 2,     // a bar over the item text and one cell each side
    MenuPointer = 3,     // no bar: a pointer two columns left of the item
};

// Where a vertical menu stands. Under a menu bar (a pull-down, and any menu
// opened from one while the bar waits) Left and Right end the menu, so that
// the bar can walk to the next item; alone they do nothing.
enum class MenuPlace { Alone, UnderBar };

// How a menu ended.
struct MenuOutcome {
    enum class End {
        Chosen,     // Enter, a first letter, or Down on a bar item that can be chosen
        Cancelled,  // Esc, or no item that can be chosen
        Left,       // Left in a menu under a bar
        Right,      // Right in a menu under a bar
    };
    End End = End::Cancelled;
    int Item = 0;  // the chosen item for Chosen, else 0

    static MenuOutcome Chosen(int item) { return {End::Chosen, item}; }
    static MenuOutcome Cancelled() { return {End::Cancelled, 0}; }
    bool chosen() const { return End == End::Chosen; }
    bool sideways() const { return End == End::Left || End == End::Right; }
    bool operator==(const MenuOutcome&) const = default;
};

// How a menu's items are drawn. With `letters`, each enabled item's first
// letter is shown in `letterAttr` and typing it chooses the item (the last
// item with that letter wins).
struct MenuLook {
    uint8_t HighlightAttr = 0, LetterAttr = 0, DisabledAttr = 0;
    int Style = MenuBarRow;
    bool Letters = true;
};

// One item per interior row (item i on row i), centred; disabled items are
// skipped and drawn in `disabledAttr`. It starts on `selected` (0: on `last`,
// or 1) or the next item that can be chosen.
class VerticalMenuWidget {
public:
    using Outcome = MenuOutcome;
    static constexpr int MouseThreshold = 10;

    VerticalMenuWidget(std::vector<std::string> items, EnabledItems enabled, int selected, int last, MenuLook look,
                       MenuPlace place);
    std::optional<MenuOutcome> Start(ScreenContext& p);
    void Show(ScreenContext& p);
    std::optional<MenuOutcome> OnKey(ScreenContext& p, KeyPair k);

    // The highlighted item (0 once the menu is left without a choice).
    int selected() const { return Selected_; }
    // Where the menu starts next time: set by a first letter and by leaving sideways.
    int last() const { return Last_; }

private:
    int Count() const { return static_cast<int>(Items_.size()); }
    bool Enabled(int item) const;
    int NextEnabled(int from, int step) const;
    int Row(ScreenContext& p, int item) const;
    int Col(ScreenContext& p, int item) const;
    void Highlight(ScreenContext& p, int item);
    void Unhighlight(ScreenContext& p, int item);

    std::vector<std::string> Items_;
    EnabledItems Enabled_;
    int Selected_, Last_;
    MenuLook Look_;
    MenuPlace Place_;
};

// Runs a vertical menu from `selected` (0: from `last`, or 1). On return
// `selected` is the chosen item or 0, and `last` where to start next time.
MenuOutcome VerticalMenu(ScreenContext& p, const std::vector<std::string>& items, const EnabledItems& enabled,
                         int& selected, int& last, uint8_t highlightAttr, uint8_t letterAttr, uint8_t disabledAttr,
                         int style, bool letters, MenuPlace place = MenuPlace::Alone);

// Items on one line at window row + rowOffset: item 1 at window column + gap,
// each further item `gap` columns after the end of the one before; disabled
// items look like the others. The bar is kept by its caller from one run to
// the next, with the item it stands on. When the pull-down of the item chosen
// last was left sideways, the next run moves one item that way and chooses an
// item that can be chosen at once, so that Left and Right walk across the
// pull-downs; otherwise it waits for a key. Draws in the top window, which
// must be open when it runs.
class MenuBarWidget {
public:
    using Outcome = MenuOutcome;  // Chosen or Cancelled (Esc)
    static constexpr int MouseThreshold = 4;

    MenuBarWidget(std::vector<std::string> items, EnabledItems enabled, uint8_t highlightAttr, uint8_t letterAttr,
                  bool letters, int gap, int rowOffset);

    // How the chosen item's pull-down ended; an item with none leaves the bar waiting.
    void PullDownEnded(const MenuOutcome& pullDown);

    std::optional<MenuOutcome> Start(ScreenContext& p);
    void Show(ScreenContext& p);
    std::optional<MenuOutcome> OnKey(ScreenContext& p, KeyPair k);

    int selected() const { return Selected_; }

private:
    int Count() const { return static_cast<int>(Items_.size()); }
    bool Enabled(int item) const;
    int Wrap(int item) const;
    int Col(int item) const { return Cols_[static_cast<size_t>(item - 1)]; }
    int Length(int item) const { return static_cast<int>(Items_[static_cast<size_t>(item - 1)].size()); }
    void Reset(ScreenContext& p, int item);
    // The highlight on the selected item; the item itself while the bar walks.
    std::optional<MenuOutcome> Arrive(ScreenContext& p);

    std::vector<std::string> Items_;
    EnabledItems Enabled_;
    uint8_t HighlightAttr_, LetterAttr_;
    bool Letters_;
    int Gap_, RowOffset_;
    int Row_ = 0;
    uint8_t TextAttr_ = 0;
    std::vector<int> Cols_;
    int Selected_ = 0, Last_ = 0;
    bool Walking_ = false;  // a pull-down was left sideways: items that can be chosen open as the bar reaches them
    int Step_ = 0;          // -1 / +1: the way it was left
};

// Runs the bar until an item is chosen or Esc.
MenuOutcome MenuBar(ScreenContext& p, MenuBarWidget& bar);

}  // namespace vora
