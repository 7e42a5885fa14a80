#include "ui/pick_list.h"

#include <algorithm>

#include "ui/mouse_threshold.h"
#include "ui/screen_context.h"

namespace vora {
namespace {

struct ListView {
    ScreenContext& p;
    const std::vector<std::string>& items;
    int n;
    int rows;  // interior height

    const Window& w() const { return TopWindow(p); }
    int InteriorWidth() const { return w().width - 2; }

    // Writes an item at interior column 2, cut short of the right frame.
    void WriteItem(int item, int r) {
        const std::string& text = items[static_cast<size_t>(item - 1)];
        size_t room = static_cast<size_t>(std::max(InteriorWidth() - 1, 0));
        PutText(p, w().row + r, w().col + 2, std::string_view(text).substr(0, room), w().textAttr);
    }
    void Draw(int first) {
        FillRegion(p, w().row + 1, w().col + 1, rows, InteriorWidth(), ' ', w().textAttr);
        for (int r = 1; r <= rows && first + r - 1 <= n; ++r) WriteItem(first + r - 1, r);
    }
    void Paint(int r, uint8_t attr) { SetRegionAttr(p, w().row + r, w().col + 1, 1, InteriorWidth(), attr); }
};

}  // namespace

PickResult PickList(ScreenContext& p, const std::vector<std::string>& items, int start, uint8_t highlightAttr) {
    const int n = static_cast<int>(items.size());
    ListView view{p, items, n, std::max(TopWindow(p).height - 2, 0)};
    const bool fits = n <= view.rows;
    const int page = fits ? n : view.rows;

    int selected = start >= 1 && start <= n ? start : 1;
    int r = 1;
    view.Draw(selected);

    RaisedMouseThreshold threshold(p, 10);
    for (;;) {
        if (n > 0) view.Paint(r, highlightAttr);
        KeyPair k = GetKey(p);
        if (n > 0) view.Paint(r, TopWindow(p).textAttr);
        if (k.first == 0 && n > 0) {
            switch (k.second) {
                case key::Down:
                    if (selected < n) {
                        ++selected;
                        if (++r > page) {
                            r = page;
                            ScrollWindow(p, 'U');
                        }
                    }
                    break;
                case key::Up:
                    if (selected > 1) {
                        --selected;
                        if (--r < 1) {
                            r = 1;
                            ScrollWindow(p, 'D');
                        }
                    }
                    break;
                case key::PgUp:
                    if (selected > 1) {
                        if (r == 1) {
                            selected = std::max(selected - page, 1);
                            view.Draw(selected);
                        } else {
                            selected -= r - 1;
                        }
                        r = 1;
                    }
                    break;
                case key::PgDn:
                    if (selected < n) {
                        if (r == page) {
                            int first = selected + 1;
                            int shown = std::min(page, n - first + 1);
                            view.Draw(first);
                            selected = first + shown - 1;
                            r = shown;
                        } else {
                            int step = std::min(page - r, n - selected);
                            selected += step;
                            r += step;
                        }
                    }
                    break;
                case key::Home:
                    if (selected != 1) {
                        selected = 1;
                        r = 1;
                        if (!fits) view.Draw(1);
                    }
                    break;
                case key::End:
                    if (selected != n) {
                        if (!fits) view.Draw(n - page + 1);
                        selected = n;
                        r = page;
                    }
                    break;
                default: break;
            }
        }
        if (k.first != key::Esc && n > 0) view.WriteItem(selected, r);

        using End = PickResult::End;
        const int on = n > 0 ? selected : 0;
        if (k.first == key::Esc) return {End::Cancelled, 0};
        if (k.first == key::Enter) return n > 0 ? PickResult{End::Chosen, on} : PickResult{End::Cancelled, 0};
        if (k.first == 0 && k.second == key::F10) return {End::Add, 0};
        if (k.first == 0 && k.second == key::Ins) return {End::Insert, on};
        if (k.first == 0 && k.second == key::Del) return {End::Delete, on};
    }
}

}  // namespace vora
