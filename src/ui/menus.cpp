#include "ui/menus.h"

#include <algorithm>

#include "ui/modal.h"
#include "ui/screen_context.h"

namespace vora {
namespace {

bool IsEnabled(const EnabledItems& enabled, int item) {
    return item >= 1 && item <= static_cast<int>(enabled.size()) && enabled[static_cast<size_t>(item - 1)];
}

// Offset of an item's first letter (its first non-blank character), or npos.
size_t LetterOffset(const std::string& item) { return item.find_first_not_of(' '); }

bool StartsWith(const std::string& item, uint8_t typed) {
    size_t at = LetterOffset(item);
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
    : items_(std::move(items)), enabled_(std::move(enabled)), selected_(selected), last_(last), look_(look),
      place_(place) {}

bool VerticalMenuWidget::Enabled(int item) const { return IsEnabled(enabled_, item); }

// The next enabled item from `from` in steps of `step`, wrapping around.
int VerticalMenuWidget::NextEnabled(int from, int step) const {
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

int VerticalMenuWidget::Row(ScreenContext& p, int item) const { return TopWindow(p).row + item; }

int VerticalMenuWidget::Col(ScreenContext& p, int item) const {
    const Window& w = TopWindow(p);
    return w.col + w.width / 2 - static_cast<int>(items_[static_cast<size_t>(item - 1)].size()) / 2;
}

void VerticalMenuWidget::Highlight(ScreenContext& p, int item) {
    const Window& w = TopWindow(p);
    const int length = static_cast<int>(items_[static_cast<size_t>(item - 1)].size());
    switch (look_.style) {
        case kMenuBarRow: SetRegionAttr(p, Row(p, item), w.col + 1, 1, w.width - 2, look_.highlightAttr); break;
        case kMenuBarItem: SetRegionAttr(p, Row(p, item), Col(p, item) - 1, 1, length + 2, look_.highlightAttr); break;
        case kMenuPointer: PutText(p, Row(p, item), Col(p, item) - 2, "\xCD\x10", look_.highlightAttr); break;
        default: break;
    }
}

void VerticalMenuWidget::Unhighlight(ScreenContext& p, int item) {
    const Window& w = TopWindow(p);
    if (look_.style == kMenuPointer) {
        PutText(p, Row(p, item), Col(p, item) - 2, "  ", w.textAttr);
        return;
    }
    SetRegionAttr(p, Row(p, item), w.col + 1, 1, w.width - 2, w.textAttr);
    if (look_.letters)
        ColourLetter(p, Row(p, item), Col(p, item), items_[static_cast<size_t>(item - 1)], look_.letterAttr);
}

std::optional<MenuOutcome> VerticalMenuWidget::Start(ScreenContext& p) {
    const int n = Count();
    if (selected_ == 0) selected_ = last_ != 0 ? last_ : 1;
    if (selected_ < 1 || selected_ > n) selected_ = 1;
    while (!Enabled(selected_)) {
        if (++selected_ > n) {
            selected_ = 0;
            last_ = 0;
            return MenuOutcome::Cancelled();
        }
    }
    const uint8_t textAttr = TopWindow(p).textAttr;
    for (int i = 1; i <= n; ++i) {
        const std::string& item = items_[static_cast<size_t>(i - 1)];
        if (Enabled(i)) {
            PutText(p, Row(p, i), Col(p, i), item, textAttr);
            if (look_.letters) ColourLetter(p, Row(p, i), Col(p, i), item, look_.letterAttr);
        } else {
            PutText(p, Row(p, i), Col(p, i), item, look_.disabledAttr);
        }
    }
    return std::nullopt;
}

void VerticalMenuWidget::Show(ScreenContext& p) { Highlight(p, selected_); }

std::optional<MenuOutcome> VerticalMenuWidget::OnKey(ScreenContext& p, KeyPair k) {
    const int n = Count();
    if (k.first == 0) {
        int moveTo = 0;
        switch (k.second) {
            case key::Up: moveTo = NextEnabled(selected_ - 1, -1); break;
            case key::Down: moveTo = NextEnabled(selected_ + 1, +1); break;
            case key::Home: moveTo = NextEnabled(1, +1); break;
            case key::End: moveTo = NextEnabled(n, -1); break;
            case key::Left:
            case key::Right:
                if (place_ == MenuPlace::UnderBar) {
                    last_ = selected_;
                    selected_ = 0;
                    return MenuOutcome{k.second == key::Left ? MenuOutcome::End::Left : MenuOutcome::End::Right, 0};
                }
                break;
            default: break;
        }
        if (moveTo != 0) {
            Unhighlight(p, selected_);
            selected_ = moveTo;
        }
        return std::nullopt;
    }
    if (k.first == key::Enter) return MenuOutcome::Chosen(selected_);
    if (k.first == key::Esc) {
        selected_ = 0;
        return MenuOutcome::Cancelled();
    }
    if (!look_.letters) return std::nullopt;
    bool chosen = false;
    for (int i = 1; i <= n; ++i) {
        if (!Enabled(i) || !StartsWith(items_[static_cast<size_t>(i - 1)], k.first)) continue;
        Unhighlight(p, selected_);
        selected_ = last_ = i;
        Highlight(p, selected_);
        chosen = true;
    }
    if (chosen) return MenuOutcome::Chosen(selected_);
    return std::nullopt;
}

MenuOutcome VerticalMenu(ScreenContext& p, const std::vector<std::string>& items, const EnabledItems& enabled,
                         int& selected, int& last, uint8_t highlightAttr, uint8_t letterAttr, uint8_t disabledAttr,
                         int style, bool letters, MenuPlace place) {
    VerticalMenuWidget menu(items, enabled, selected, last, {highlightAttr, letterAttr, disabledAttr, style, letters},
                            place);
    const MenuOutcome outcome = RunModal(p, menu);
    selected = menu.selected();
    last = menu.last();
    return outcome;
}

// ---- Menu bar ----

MenuBarWidget::MenuBarWidget(std::vector<std::string> items, EnabledItems enabled, uint8_t highlightAttr,
                             uint8_t letterAttr, bool letters, int gap, int rowOffset)
    : items_(std::move(items)), enabled_(std::move(enabled)), highlightAttr_(highlightAttr), letterAttr_(letterAttr),
      letters_(letters), gap_(gap), rowOffset_(rowOffset) {}

bool MenuBarWidget::Enabled(int item) const { return IsEnabled(enabled_, item); }

int MenuBarWidget::Wrap(int item) const { return item < 1 ? Count() : item > Count() ? 1 : item; }

void MenuBarWidget::PullDownEnded(const MenuOutcome& pullDown) {
    walking_ = pullDown.sideways();
    step_ = pullDown.end == MenuOutcome::End::Left ? -1 : +1;
}

void MenuBarWidget::Reset(ScreenContext& p, int item) {
    // The item's cells and one on each side, kept inside the frame.
    const Window& w = TopWindow(p);
    int left = std::max(Col(item) - 1, w.col + 1);
    int right = std::min(Col(item) + Length(item), w.col + w.width - 2);
    if (right >= left) SetRegionAttr(p, row_, left, 1, right - left + 1, textAttr_);
    if (letters_) ColourLetter(p, row_, Col(item), items_[static_cast<size_t>(item - 1)], letterAttr_);
}

std::optional<MenuOutcome> MenuBarWidget::Arrive(ScreenContext& p) {
    Show(p);
    if (walking_ && Enabled(selected_)) return MenuOutcome::Chosen(selected_);
    return std::nullopt;
}

std::optional<MenuOutcome> MenuBarWidget::Start(ScreenContext& p) {
    const int n = Count();
    const Window& w = TopWindow(p);
    row_ = w.row + rowOffset_;
    textAttr_ = w.textAttr;
    cols_.clear();
    for (int i = 0, col = w.col + gap_; i < n; ++i) {
        cols_.push_back(col);
        col += static_cast<int>(items_[static_cast<size_t>(i)].size()) + gap_;
    }
    for (int i = 1; i <= n; ++i) {
        PutText(p, row_, Col(i), items_[static_cast<size_t>(i - 1)], textAttr_);
        if (letters_) ColourLetter(p, row_, Col(i), items_[static_cast<size_t>(i - 1)], letterAttr_);
    }
    if (n == 0) {
        selected_ = 0;
        return MenuOutcome::Cancelled();
    }
    if (selected_ == 0) {
        selected_ = last_ != 0 ? last_ : 1;
        walking_ = false;
    } else if (walking_) {
        selected_ = Wrap(selected_ + step_);
    }
    selected_ = std::clamp(selected_, 1, n);
    return Arrive(p);
}

void MenuBarWidget::Show(ScreenContext& p) {
    SetRegionAttr(p, row_, Col(selected_), 1, Length(selected_), highlightAttr_);
}

std::optional<MenuOutcome> MenuBarWidget::OnKey(ScreenContext& p, KeyPair k) {
    const int n = Count();
    if (k.first == 0) {
        int moveTo = 0;
        switch (k.second) {
            case key::Left: moveTo = Wrap(selected_ - 1); break;
            case key::Right: moveTo = Wrap(selected_ + 1); break;
            case key::Home: moveTo = 1; break;
            case key::End: moveTo = n; break;
            case key::Down:
                if (Enabled(selected_)) return MenuOutcome::Chosen(selected_);
                break;
            default: break;
        }
        if (moveTo == 0) return std::nullopt;
        Reset(p, selected_);
        selected_ = moveTo;
        return Arrive(p);
    }
    if (k.first == key::Enter) return MenuOutcome::Chosen(selected_);
    if (k.first == key::Esc) {
        selected_ = 0;
        return MenuOutcome::Cancelled();
    }
    if (!letters_) return std::nullopt;
    bool chosen = false;
    for (int i = 1; i <= n; ++i) {
        if (!StartsWith(items_[static_cast<size_t>(i - 1)], k.first)) continue;
        Reset(p, selected_);
        selected_ = last_ = i;
        Show(p);
        chosen = true;
    }
    if (chosen) return MenuOutcome::Chosen(selected_);
    return std::nullopt;
}

MenuOutcome MenuBar(ScreenContext& p, MenuBarWidget& bar) {
    const MenuOutcome outcome = RunModal(p, bar);
    // A walk lasts one run: the next waits unless told its pull-down was left sideways.
    bar.PullDownEnded(MenuOutcome::Cancelled());
    return outcome;
}

}  // namespace vora
