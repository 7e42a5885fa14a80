#include "ui/menus.h"

#include <algorithm>

#include "ui/mouse_threshold.h"
#include "ui/screen_context.h"

namespace vora {
namespace {

bool Enabled(const EnabledItems& enabled, int item) {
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

// ---- Vertical menu ----

struct VerticalLayout {
    ScreenContext& p;
    const std::vector<std::string>& items;
    uint8_t highlightAttr, letterAttr;
    int style;
    bool letters;

    const Window& w() const { return TopWindow(p); }
    int Row(int item) const { return w().row + item; }
    int Col(int item) const {
        return w().col + w().width / 2 - static_cast<int>(items[static_cast<size_t>(item - 1)].size()) / 2;
    }
    int Length(int item) const { return static_cast<int>(items[static_cast<size_t>(item - 1)].size()); }

    void Highlight(int item) {
        switch (style) {
            case kMenuBarRow: SetRegionAttr(p, Row(item), w().col + 1, 1, w().width - 2, highlightAttr); break;
            case kMenuBarItem: SetRegionAttr(p, Row(item), Col(item) - 1, 1, Length(item) + 2, highlightAttr); break;
            case kMenuPointer: PutText(p, Row(item), Col(item) - 2, "\xCD\x10", highlightAttr); break;
            default: break;
        }
    }
    void Unhighlight(int item) {
        if (style == kMenuPointer) {
            PutText(p, Row(item), Col(item) - 2, "  ", w().textAttr);
            return;
        }
        SetRegionAttr(p, Row(item), w().col + 1, 1, w().width - 2, w().textAttr);
        if (letters) ColourLetter(p, Row(item), Col(item), items[static_cast<size_t>(item - 1)], letterAttr);
    }
};

// The next enabled item from `from` in steps of `step`, wrapping around.
int NextEnabled(const EnabledItems& mask, int n, int from, int step) {
    int item = from;
    for (int tries = 0; tries < n; ++tries) {
        if (item < 1) item = n;
        if (item > n) item = 1;
        if (Enabled(mask, item)) return item;
        item += step;
    }
    return from;
}

}  // namespace

int VerticalMenu(ScreenContext& p, const std::vector<std::string>& items, const EnabledItems& mask, int& selected,
                 int& last, uint8_t highlightAttr, uint8_t letterAttr, uint8_t disabledAttr, int style,
                 bool letters) {
    const int n = static_cast<int>(items.size());
    p.ui.PullDownOpen = true;
    if (selected == 0) selected = last != 0 ? last : 1;
    if (selected < 1 || selected > n) selected = 1;
    while (!Enabled(mask, selected)) {
        if (++selected > n) {
            selected = 0;
            last = 0;
            p.ui.PullDownOpen = false;
            return 0;
        }
    }

    VerticalLayout menu{p, items, highlightAttr, letterAttr, style, letters};
    const uint8_t textAttr = TopWindow(p).textAttr;
    for (int i = 1; i <= n; ++i) {
        const std::string& item = items[static_cast<size_t>(i - 1)];
        if (Enabled(mask, i)) {
            PutText(p, menu.Row(i), menu.Col(i), item, textAttr);
            if (letters) ColourLetter(p, menu.Row(i), menu.Col(i), item, letterAttr);
        } else {
            PutText(p, menu.Row(i), menu.Col(i), item, disabledAttr);
        }
    }

    RaisedMouseThreshold threshold(p, 10);
    for (;;) {
        menu.Highlight(selected);
        KeyPair k = GetKey(p);
        if (k.first == 0) {
            int moveTo = 0;
            switch (k.second) {
                case key::Up: moveTo = NextEnabled(mask, n, selected - 1, -1); break;
                case key::Down: moveTo = NextEnabled(mask, n, selected + 1, +1); break;
                case key::Home: moveTo = NextEnabled(mask, n, 1, +1); break;
                case key::End: moveTo = NextEnabled(mask, n, n, -1); break;
                case key::Left:
                case key::Right:
                    if (p.ui.BarActive) {
                        p.ui.BarStep = k.second == key::Left ? -1 : +1;
                        last = selected;
                        selected = 0;
                        return 0;
                    }
                    break;
                default: break;
            }
            if (moveTo != 0) {
                menu.Unhighlight(selected);
                selected = moveTo;
            }
            continue;
        }
        if (k.first == key::Enter) return selected;
        if (k.first == key::Esc) {
            selected = 0;
            p.ui.PullDownOpen = false;
            return 0;
        }
        if (!letters) continue;
        bool chosen = false;
        for (int i = 1; i <= n; ++i) {
            if (!Enabled(mask, i) || !StartsWith(items[static_cast<size_t>(i - 1)], k.first)) continue;
            menu.Unhighlight(selected);
            selected = last = i;
            menu.Highlight(selected);
            chosen = true;
        }
        if (chosen) return selected;
    }
}

int MenuBar(ScreenContext& p, const std::vector<std::string>& items, const EnabledItems& mask, int& selected, int& last,
            uint8_t highlightAttr, uint8_t letterAttr, bool letters, int gap, int rowOffset) {
    const int n = static_cast<int>(items.size());
    const Window& w = TopWindow(p);
    const int row = w.row + rowOffset;
    const uint8_t textAttr = w.textAttr;
    std::vector<int> cols;
    for (int i = 0, col = w.col + gap; i < n; ++i) {
        cols.push_back(col);
        col += static_cast<int>(items[static_cast<size_t>(i)].size()) + gap;
    }
    auto col = [&](int item) { return cols[static_cast<size_t>(item - 1)]; };
    auto text = [&](int item) -> const std::string& { return items[static_cast<size_t>(item - 1)]; };
    auto length = [&](int item) { return static_cast<int>(text(item).size()); };
    auto reset = [&](int item) {
        // The item's cells and one on each side, kept inside the frame.
        int left = std::max(col(item) - 1, w.col + 1);
        int right = std::min(col(item) + length(item), w.col + w.width - 2);
        if (right >= left) SetRegionAttr(p, row, left, 1, right - left + 1, textAttr);
        if (letters) ColourLetter(p, row, col(item), text(item), letterAttr);
    };

    p.ui.BarActive = true;
    for (int i = 1; i <= n; ++i) {
        PutText(p, row, col(i), text(i), textAttr);
        if (letters) ColourLetter(p, row, col(i), text(i), letterAttr);
    }
    if (n == 0) {
        selected = 0;
        p.ui.BarActive = false;
        return 0;
    }
    auto wrap = [n](int item) { return item < 1 ? n : item > n ? 1 : item; };
    if (selected == 0) {
        selected = last != 0 ? last : 1;
        p.ui.PullDownOpen = false;
    } else if (p.ui.PullDownOpen) {
        selected = wrap(selected + p.ui.BarStep);
    }
    selected = std::clamp(selected, 1, n);
    p.ui.BarStep = 0;

    RaisedMouseThreshold threshold(p, 4);
    for (;;) {
        SetRegionAttr(p, row, col(selected), 1, length(selected), highlightAttr);
        if (p.ui.PullDownOpen && Enabled(mask, selected)) return selected;
        KeyPair k = GetKey(p);
        if (k.first == 0) {
            int moveTo = 0;
            switch (k.second) {
                case key::Left: moveTo = wrap(selected - 1); break;
                case key::Right: moveTo = wrap(selected + 1); break;
                case key::Home: moveTo = 1; break;
                case key::End: moveTo = n; break;
                case key::Down:
                    if (Enabled(mask, selected)) return selected;
                    break;
                default: break;
            }
            if (moveTo != 0) {
                reset(selected);
                selected = moveTo;
            }
            continue;
        }
        if (k.first == key::Enter) return selected;
        if (k.first == key::Esc) {
            selected = 0;
            p.ui.BarActive = false;
            return 0;
        }
        if (!letters) continue;
        bool chosen = false;
        for (int i = 1; i <= n; ++i) {
            if (!StartsWith(text(i), k.first)) continue;
            reset(selected);
            selected = last = i;
            SetRegionAttr(p, row, col(selected), 1, length(selected), highlightAttr);
            chosen = true;
        }
        if (chosen) return selected;
    }
}

}  // namespace vora
