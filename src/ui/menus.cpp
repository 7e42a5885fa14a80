/*
 * Runs vertical menus and the menu bar as modal widgets: Start settles the first item and draws,
 * Show marks the selected item, and OnKey returns an outcome to end the run or nothing to go on.
 * Positions come from the top window, so the menu's window must be open and on top. Items count
 * from 1, and a selection of 0 means none, in which case the next start falls back on the last
 * item. A pull-down left with Left or Right reports that to its caller, who passes it to the bar
 * through PullDownEnded; the bar's next run then steps sideways and chooses the neighbour without
 * a key.
 */
#include "ui/menus.h"

#include <algorithm>

#include "ui/modal.h"
#include "ui/screen_context.h"

namespace vora {
namespace {

// An item beyond the end of the enabled list counts as disabled, so a list that is too short is
// never read past its end.
bool IsEnabled(const EnabledItems& enabled, int item) {
    return item >= 1 && item <= static_cast<int>(enabled.size()) && enabled[static_cast<size_t>(item - 1)];
}

// Offset of an item's first letter (its first non-blank character), or npos.
size_t LetterOffset(const std::string& item) { return item.find_first_not_of(' '); }

bool StartsWith(const std::string& item, uint8_t typed) {
    size_t at = LetterOffset(item);
    // An item of blanks only, or an empty one, answers to no letter.
    if (at == std::string::npos) return false;
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    return lower(static_cast<unsigned char>(item[at])) == lower(typed);
}

void ColourLetter(ScreenContext& p, int row, int col, const std::string& item, uint8_t letterAttr) {
    size_t at = LetterOffset(item);
    if (at != std::string::npos) SetRegionAttr(p, row, col + static_cast<int>(at), 1, 1, letterAttr);
}

}  // namespace

// ---- Vertical menu ----

VerticalMenuWidget::VerticalMenuWidget(std::vector<std::string> items, EnabledItems enabled, int selected, int last,
                                       MenuLook look, MenuPlace place)
    : Items_(std::move(items)), Enabled_(std::move(enabled)), Selected_(selected), Last_(last), Look_(look),
      Place_(place) {}

bool VerticalMenuWidget::Enabled(int item) const { return IsEnabled(Enabled_, item); }

// The next enabled item from `from` in steps of `step`, wrapping around.
int VerticalMenuWidget::NextEnabled(int from, int step) const {
    // `from` may lie one outside the list. With four items and the first disabled, Down on item 4
    // starts at 5, wraps to 1, finds it disabled and returns 2. After n tries each item has been
    // tested once; with none enabled, `from` comes back unchanged.
    const int n = Count();
    int item = from;
    for (int tries = 0; tries < n; ++tries) {
        if (item < 1) item = n;
        if (item > n) item = 1;
        if (Enabled(item)) return item;
        item += step;
    }
    return from;
}

int VerticalMenuWidget::Row(ScreenContext& p, int item) const { return TopWindow(p).Row + item; }

int VerticalMenuWidget::Col(ScreenContext& p, int item) const {
    const Window& w = TopWindow(p);
    // Each item is centred by its own length: in a window at column 10 and 20 wide, 7 characters
    // start at 10 + 10 - 3 = 17. Items padded to one length therefore line up.
    return w.Col + w.Width / 2 - static_cast<int>(Items_[static_cast<size_t>(item - 1)].size()) / 2;
}

void VerticalMenuWidget::Highlight(ScreenContext& p, int item) {
    const Window& w = TopWindow(p);
    const int length = static_cast<int>(Items_[static_cast<size_t>(item - 1)].size());
    // The row style colours the inside of the window, the item style the text and one cell on each
    // side, and the pointer style writes into the two cells left of the text, which must be free.
    // Other styles show no mark.
    switch (Look_.Style) {
        case MenuBarRow: SetRegionAttr(p, Row(p, item), w.Col + 1, 1, w.Width - 2, Look_.HighlightAttr); break;
        case MenuBarItem: SetRegionAttr(p, Row(p, item), Col(p, item) - 1, 1, length + 2, Look_.HighlightAttr); break;
        case MenuPointer: PutText(p, Row(p, item), Col(p, item) - 2, "\xCD\x10", Look_.HighlightAttr); break;
        default: break;
    }
}

void VerticalMenuWidget::Unhighlight(ScreenContext& p, int item) {
    const Window& w = TopWindow(p);
    // The pointer never touched the item's own cells, so blanking its two cells is enough.
    if (Look_.Style == MenuPointer) {
        PutText(p, Row(p, item), Col(p, item) - 2, "  ", w.TextAttr);
        return;
    }
    // The whole inner row is reset, which covers both bar styles but also wipes the letter's
    // colour; it has to be put on again afterwards.
    SetRegionAttr(p, Row(p, item), w.Col + 1, 1, w.Width - 2, w.TextAttr);
    if (Look_.Letters)
        ColourLetter(p, Row(p, item), Col(p, item), Items_[static_cast<size_t>(item - 1)], Look_.LetterAttr);
}

std::optional<MenuOutcome> VerticalMenuWidget::Start(ScreenContext& p) {
    const int n = Count();
    // A given selection wins over the last item, and the last item over the first. A number
    // outside the list, perhaps kept from a longer menu, falls back to 1.
    if (Selected_ == 0) Selected_ = Last_ != 0 ? Last_ : 1;
    if (Selected_ < 1 || Selected_ > n) Selected_ = 1;
    // Moves down to the first enabled item. When the search runs off the end, the menu ends before
    // anything is drawn, with both numbers 0.
    while (!Enabled(Selected_)) {
        if (++Selected_ > n) {
            Selected_ = 0;
            Last_ = 0;
            return MenuOutcome::Cancelled();
        }
    }
    const uint8_t textAttr = TopWindow(p).TextAttr;
    for (int i = 1; i <= n; ++i) {
        const std::string& item = Items_[static_cast<size_t>(i - 1)];
        if (Enabled(i)) {
            PutText(p, Row(p, i), Col(p, i), item, textAttr);
            if (Look_.Letters) ColourLetter(p, Row(p, i), Col(p, i), item, Look_.LetterAttr);
        } else {
            PutText(p, Row(p, i), Col(p, i), item, Look_.DisabledAttr);
        }
    }
    return std::nullopt;
}

void VerticalMenuWidget::Show(ScreenContext& p) { Highlight(p, Selected_); }

std::optional<MenuOutcome> VerticalMenuWidget::OnKey(ScreenContext& p, KeyPair k) {
    const int n = Count();
    if (k.First == 0) {
        int moveTo = 0;
        switch (k.Second) {
            case key::Up: moveTo = NextEnabled(Selected_ - 1, -1); break;
            case key::Down: moveTo = NextEnabled(Selected_ + 1, +1); break;
            case key::Home: moveTo = NextEnabled(1, +1); break;
            case key::End: moveTo = NextEnabled(n, -1); break;
            case key::Left:
            case key::Right:
                // Only a pull-down hands these keys to the bar. The item is kept in Last_ and
                // Selected_ cleared, so that reopening with these numbers starts on the same item.
                if (Place_ == MenuPlace::UnderBar) {
                    Last_ = Selected_;
                    Selected_ = 0;
                    return MenuOutcome{k.Second == key::Left ? MenuOutcome::End::Left : MenuOutcome::End::Right, 0};
                }
                break;
            default: break;
        }
        // Only the old mark is removed here; the new one is drawn by Show. If no other item is
        // enabled, NextEnabled comes round to the same item, which is simply marked again.
        if (moveTo != 0) {
            Unhighlight(p, Selected_);
            Selected_ = moveTo;
        }
        return std::nullopt;
    }
    if (k.First == key::Enter) return MenuOutcome::Chosen(Selected_);
    if (k.First == key::Esc) {
        Selected_ = 0;
        return MenuOutcome::Cancelled();
    }
    if (!Look_.Letters) return std::nullopt;
    bool chosen = false;
    // The loop does not stop at a match, so of several enabled items with the same letter the last
    // one is chosen. The mark is drawn here because the run ends without another Show.
    for (int i = 1; i <= n; ++i) {
        if (!Enabled(i) || !StartsWith(Items_[static_cast<size_t>(i - 1)], k.First)) continue;
        Unhighlight(p, Selected_);
        Selected_ = Last_ = i;
        Highlight(p, Selected_);
        chosen = true;
    }
    if (chosen) return MenuOutcome::Chosen(Selected_);
    return std::nullopt;
}

MenuOutcome VerticalMenu(ScreenContext& p, const std::vector<std::string>& items, const EnabledItems& enabled,
                         int& selected, int& last, uint8_t highlightAttr, uint8_t letterAttr, uint8_t disabledAttr,
                         int style, bool letters, MenuPlace place) {
    VerticalMenuWidget menu(items, enabled, selected, last, {highlightAttr, letterAttr, disabledAttr, style, letters},
                            place);
    const MenuOutcome outcome = RunModal(p, menu);
    // Both numbers are handed back however the menu ended: after Esc `selected` is 0 while `last`
    // still tells where to start next time.
    selected = menu.selected();
    last = menu.last();
    return outcome;
}

// ---- Menu bar ----

MenuBarWidget::MenuBarWidget(std::vector<std::string> items, EnabledItems enabled, uint8_t highlightAttr,
                             uint8_t letterAttr, bool letters, int gap, int rowOffset)
    : Items_(std::move(items)), Enabled_(std::move(enabled)), HighlightAttr_(highlightAttr), LetterAttr_(letterAttr),
      Letters_(letters), Gap_(gap), RowOffset_(rowOffset) {}

bool MenuBarWidget::Enabled(int item) const { return IsEnabled(Enabled_, item); }

// Corrects a single step beyond either end: 0 becomes the last item, Count() + 1 the first.
int MenuBarWidget::Wrap(int item) const { return item < 1 ? Count() : item > Count() ? 1 : item; }

// To be called between two runs of the bar with the outcome of the pull-down. Step_ matters only
// while Walking_ is set, so its value after other endings has no effect.
void MenuBarWidget::PullDownEnded(const MenuOutcome& pullDown) {
    Walking_ = pullDown.sideways();
    Step_ = pullDown.End == MenuOutcome::End::Left ? -1 : +1;
}

void MenuBarWidget::Reset(ScreenContext& p, int item) {
    // The item's cells and one on each side, kept inside the frame.
    const Window& w = TopWindow(p);
    // With a gap of 1 the first item stands right beside the frame, and the cell to its left would
    // be the frame itself; the limits keep the frame's colour.
    int left = std::max(Col(item) - 1, w.Col + 1);
    int right = std::min(Col(item) + Length(item), w.Col + w.Width - 2);
    if (right >= left) SetRegionAttr(p, Row_, left, 1, right - left + 1, TextAttr_);
    if (Letters_) ColourLetter(p, Row_, Col(item), Items_[static_cast<size_t>(item - 1)], LetterAttr_);
}

std::optional<MenuOutcome> MenuBarWidget::Arrive(ScreenContext& p) {
    Show(p);
    // During a walk, reaching an enabled item counts as choosing it, so the caller can open its
    // pull-down at once. On a disabled item the bar waits for a key, still walking.
    if (Walking_ && Enabled(Selected_)) return MenuOutcome::Chosen(Selected_);
    return std::nullopt;
}

std::optional<MenuOutcome> MenuBarWidget::Start(ScreenContext& p) {
    const int n = Count();
    const Window& w = TopWindow(p);
    Row_ = w.Row + RowOffset_;
    TextAttr_ = w.TextAttr;
    Cols_.clear();
    // With the window at column 1, a gap of 2 and items of 4 characters, the columns are 3, 9, 15.
    // Col() reads this table, so it must be filled before anything is drawn.
    for (int i = 0, col = w.Col + Gap_; i < n; ++i) {
        Cols_.push_back(col);
        col += static_cast<int>(Items_[static_cast<size_t>(i)].size()) + Gap_;
    }
    for (int i = 1; i <= n; ++i) {
        PutText(p, Row_, Col(i), Items_[static_cast<size_t>(i - 1)], TextAttr_);
        if (Letters_) ColourLetter(p, Row_, Col(i), Items_[static_cast<size_t>(i - 1)], LetterAttr_);
    }
    if (n == 0) {
        Selected_ = 0;
        return MenuOutcome::Cancelled();
    }
    if (Selected_ == 0) {
        Selected_ = Last_ != 0 ? Last_ : 1;
        // Without a selection there is no item to step from, so the walk ends and the bar waits
        // for a key.
        Walking_ = false;
    } else if (Walking_) {
        // Selected_ is still the item whose pull-down was left: with three items, Right out of the
        // third gives 4, which wraps to 1.
        Selected_ = Wrap(Selected_ + Step_);
    }
    // Brings a Last_ or a selection beyond the end of the list back into it before Cols_ is read.
    Selected_ = std::clamp(Selected_, 1, n);
    return Arrive(p);
}

void MenuBarWidget::Show(ScreenContext& p) {
    SetRegionAttr(p, Row_, Col(Selected_), 1, Length(Selected_), HighlightAttr_);
}

std::optional<MenuOutcome> MenuBarWidget::OnKey(ScreenContext& p, KeyPair k) {
    const int n = Count();
    if (k.First == 0) {
        int moveTo = 0;
        switch (k.Second) {
            // Unlike in the vertical menu, the arrows stop on disabled items too; Down does
            // nothing on those.
            case key::Left: moveTo = Wrap(Selected_ - 1); break;
            case key::Right: moveTo = Wrap(Selected_ + 1); break;
            case key::Home: moveTo = 1; break;
            case key::End: moveTo = n; break;
            case key::Down:
                if (Enabled(Selected_)) return MenuOutcome::Chosen(Selected_);
                break;
            default: break;
        }
        if (moveTo == 0) return std::nullopt;
        // The old item must be reset while Selected_ still names it; Arrive marks the new one and,
        // in a walk, chooses it.
        Reset(p, Selected_);
        Selected_ = moveTo;
        return Arrive(p);
    }
    if (k.First == key::Enter) return MenuOutcome::Chosen(Selected_);
    if (k.First == key::Esc) {
        Selected_ = 0;
        return MenuOutcome::Cancelled();
    }
    if (!Letters_) return std::nullopt;
    bool chosen = false;
    for (int i = 1; i <= n; ++i) {
        if (!StartsWith(Items_[static_cast<size_t>(i - 1)], k.First)) continue;
        Reset(p, Selected_);
        // Last_ is set as well, so that a later run starting with no selection returns to this
        // item.
        Selected_ = Last_ = i;
        Show(p);
        chosen = true;
    }
    if (chosen) return MenuOutcome::Chosen(Selected_);
    return std::nullopt;
}

// The caller keeps the same `bar` from run to run, since it carries the selection and the walk
// from one to the next.
MenuOutcome MenuBar(ScreenContext& p, MenuBarWidget& bar) {
    const MenuOutcome outcome = RunModal(p, bar);
    // A walk lasts one run: the next waits unless told its pull-down was left sideways.
    bar.PullDownEnded(MenuOutcome::Cancelled());
    return outcome;
}

}  // namespace vora
