#include "ui/pick_list.h"

#include <algorithm>

#include "ui/modal.h"
#include "ui/screen_context.h"

namespace vora {

PickListWidget::PickListWidget(std::vector<std::string> items, int start, uint8_t highlightAttr)
    : items_(std::move(items)), start_(start), highlightAttr_(highlightAttr) {}

int PickListWidget::InteriorWidth(ScreenContext& p) const { return TopWindow(p).width - 2; }

// Writes an item at interior column 2, cut short of the right frame.
void PickListWidget::WriteItem(ScreenContext& p, int item, int r) {
    const Window& w = TopWindow(p);
    const std::string& text = items_[static_cast<size_t>(item - 1)];
    size_t room = static_cast<size_t>(std::max(InteriorWidth(p) - 1, 0));
    PutText(p, w.row + r, w.col + 2, std::string_view(text).substr(0, room), w.textAttr);
}

void PickListWidget::Draw(ScreenContext& p, int first) {
    const Window& w = TopWindow(p);
    FillRegion(p, w.row + 1, w.col + 1, rows_, InteriorWidth(p), ' ', w.textAttr);
    for (int r = 1; r <= rows_ && first + r - 1 <= Count(); ++r) WriteItem(p, first + r - 1, r);
}

void PickListWidget::Paint(ScreenContext& p, int r, uint8_t attr) {
    const Window& w = TopWindow(p);
    SetRegionAttr(p, w.row + r, w.col + 1, 1, InteriorWidth(p), attr);
}

std::optional<PickResult> PickListWidget::Start(ScreenContext& p) {
    const int n = Count();
    rows_ = std::max(TopWindow(p).height - 2, 0);
    fits_ = n <= rows_;
    page_ = fits_ ? n : rows_;
    selected_ = start_ >= 1 && start_ <= n ? start_ : 1;
    r_ = 1;
    Draw(p, selected_);
    return std::nullopt;
}

void PickListWidget::Show(ScreenContext& p) {
    if (Count() > 0) Paint(p, r_, highlightAttr_);
}

void PickListWidget::Move(ScreenContext& p, uint8_t scanCode) {
    const int n = Count();
    switch (scanCode) {
        case key::Down:
            if (selected_ < n) {
                ++selected_;
                if (++r_ > page_) {
                    r_ = page_;
                    ScrollWindow(p, 'U');
                }
            }
            break;
        case key::Up:
            if (selected_ > 1) {
                --selected_;
                if (--r_ < 1) {
                    r_ = 1;
                    ScrollWindow(p, 'D');
                }
            }
            break;
        case key::PgUp:
            if (selected_ > 1) {
                if (r_ == 1) {
                    selected_ = std::max(selected_ - page_, 1);
                    Draw(p, selected_);
                } else {
                    selected_ -= r_ - 1;
                }
                r_ = 1;
            }
            break;
        case key::PgDn:
            if (selected_ < n) {
                if (r_ == page_) {
                    int first = selected_ + 1;
                    int shown = std::min(page_, n - first + 1);
                    Draw(p, first);
                    selected_ = first + shown - 1;
                    r_ = shown;
                } else {
                    int step = std::min(page_ - r_, n - selected_);
                    selected_ += step;
                    r_ += step;
                }
            }
            break;
        case key::Home:
            if (selected_ != 1) {
                selected_ = 1;
                r_ = 1;
                if (!fits_) Draw(p, 1);
            }
            break;
        case key::End:
            if (selected_ != n) {
                if (!fits_) Draw(p, n - page_ + 1);
                selected_ = n;
                r_ = page_;
            }
            break;
        default: break;
    }
}

std::optional<PickResult> PickListWidget::OnKey(ScreenContext& p, platform::KeyPair k) {
    const int n = Count();
    if (n > 0) Paint(p, r_, TopWindow(p).textAttr);
    if (k.first == 0 && n > 0) Move(p, k.second);
    if (k.first != key::Esc && n > 0) WriteItem(p, selected_, r_);

    using End = PickResult::End;
    const int on = n > 0 ? selected_ : 0;
    if (k.first == key::Esc) return PickResult{End::Cancelled, 0};
    if (k.first == key::Enter) return n > 0 ? PickResult{End::Chosen, on} : PickResult{End::Cancelled, 0};
    if (k.first == 0 && k.second == key::F10) return PickResult{End::Add, 0};
    if (k.first == 0 && k.second == key::Ins) return PickResult{End::Insert, on};
    if (k.first == 0 && k.second == key::Del) return PickResult{End::Delete, on};
    return std::nullopt;
}

PickResult PickList(ScreenContext& p, const std::vector<std::string>& items, int start, uint8_t highlightAttr) {
    PickListWidget list(items, start, highlightAttr);
    return RunModal(p, list);
}

}  // namespace vora
