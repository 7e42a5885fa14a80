/*
 * A highlight bar moves over a list that may be longer than its window. Start paints the first
 * page with the starting item on row 1; then each turn Show paints the bar, and OnKey takes it
 * off, lets Move change the item and row, and reports an outcome if the key ends the list.
 * Selected_ is the item and R_ the window row it stands on, and both have to change together.
 */
#include "ui/pick_list.h"

#include <algorithm>

#include "ui/modal.h"
#include "ui/screen_context.h"

namespace vora {

PickListWidget::PickListWidget(std::vector<std::string> items, int start, uint8_t highlightAttr)
    : Items_(std::move(items)), Start_(start), HighlightAttr_(highlightAttr) {}

int PickListWidget::InteriorWidth(ScreenContext& p) const { return TopWindow(p).Width - 2; }

// Writes an item at interior column 2, cut short of the right frame.
void PickListWidget::WriteItem(ScreenContext& p, int item, int r) {
    const Window& w = TopWindow(p);
    const std::string& text = Items_[static_cast<size_t>(item - 1)];
    // PutText does not clip, so the text is cut here. A window 20 wide has 18 interior columns,
    // and starting at the second leaves room for 17 characters.
    size_t room = static_cast<size_t>(std::max(InteriorWidth(p) - 1, 0));
    PutText(p, w.Row + r, w.Col + 2, std::string_view(text).substr(0, room), w.TextAttr);
}

void PickListWidget::Draw(ScreenContext& p, int first) {
    const Window& w = TopWindow(p);
    // Blanking the whole interior first clears what an earlier page left on rows below the last
    // item.
    FillRegion(p, w.Row + 1, w.Col + 1, Rows_, InteriorWidth(p), ' ', w.TextAttr);
    for (int r = 1; r <= Rows_ && first + r - 1 <= Count(); ++r) WriteItem(p, first + r - 1, r);
}

void PickListWidget::Paint(ScreenContext& p, int r, uint8_t attr) {
    const Window& w = TopWindow(p);
    SetRegionAttr(p, w.Row + r, w.Col + 1, 1, InteriorWidth(p), attr);
}

std::optional<PickResult> PickListWidget::Start(ScreenContext& p) {
    const int n = Count();
    Rows_ = std::max(TopWindow(p).Height - 2, 0);
    Fits_ = n <= Rows_;
    Page_ = Fits_ ? n : Rows_;
    // The starting item goes on row 1 even when items stand before it; Up scrolls those in.
    Selected_ = Start_ >= 1 && Start_ <= n ? Start_ : 1;
    R_ = 1;
    Draw(p, Selected_);
    return std::nullopt;
}

void PickListWidget::Show(ScreenContext& p) {
    if (Count() > 0) Paint(p, R_, HighlightAttr_);
}

void PickListWidget::Move(ScreenContext& p, uint8_t scanCode) {
    const int n = Count();
    switch (scanCode) {
        case key::Down:
            if (Selected_ < n) {
                ++Selected_;
                if (++R_ > Page_) {
                    R_ = Page_;
                    // The scroll leaves the bottom row blank; OnKey writes the new item there
                    // after Move returns.
                    ScrollWindow(p, 'U');
                }
            }
            break;
        case key::Up:
            if (Selected_ > 1) {
                --Selected_;
                if (--R_ < 1) {
                    R_ = 1;
                    ScrollWindow(p, 'D');
                }
            }
            break;
        case key::PgUp:
            if (Selected_ > 1) {
                // Below row 1 the key goes to the top of the page shown, without redrawing. With
                // 10 rows, item 25 on row 5 goes to item 21, and the next PgUp to item 11.
                if (R_ == 1) {
                    Selected_ = std::max(Selected_ - Page_, 1);
                    Draw(p, Selected_);
                } else {
                    Selected_ -= R_ - 1;
                }
                R_ = 1;
            }
            break;
        case key::PgDn:
            if (Selected_ < n) {
                if (R_ == Page_) {
                    // With 10 rows and 34 items, PgDn from item 30 on row 10 draws from item 31; 4
                    // items are shown, so the bar lands on item 34, row 4.
                    int first = Selected_ + 1;
                    int shown = std::min(Page_, n - first + 1);
                    Draw(p, first);
                    Selected_ = first + shown - 1;
                    R_ = shown;
                } else {
                    // Stops at the bottom row or at the last item, whichever comes first.
                    int step = std::min(Page_ - R_, n - Selected_);
                    Selected_ += step;
                    R_ += step;
                }
            }
            break;
        case key::Home:
            if (Selected_ != 1) {
                Selected_ = 1;
                R_ = 1;
                if (!Fits_) Draw(p, 1);
            }
            break;
        case key::End:
            if (Selected_ != n) {
                if (!Fits_) Draw(p, n - Page_ + 1);
                Selected_ = n;
                R_ = Page_;
            }
            break;
        default: break;
    }
}

std::optional<PickResult> PickListWidget::OnKey(ScreenContext& p, platform::KeyPair k) {
    const int n = Count();
    // The bar comes off before Move, since ScrollWindow carries attributes along with the text and
    // would leave a highlighted row behind.
    if (n > 0) Paint(p, R_, TopWindow(p).TextAttr);
    if (k.First == 0 && n > 0) Move(p, k.Second);
    if (k.First != key::Esc && n > 0) WriteItem(p, Selected_, R_);

    using End = decltype(PickResult::End);
    const int on = n > 0 ? Selected_ : 0;
    if (k.First == key::Esc) return PickResult{End::Cancelled, 0};
    if (k.First == key::Enter) return n > 0 ? PickResult{End::Chosen, on} : PickResult{End::Cancelled, 0};
    if (k.First == 0 && k.Second == key::F10) return PickResult{End::Add, 0};
    if (k.First == 0 && k.Second == key::Ins) return PickResult{End::Insert, on};
    if (k.First == 0 && k.Second == key::Del) return PickResult{End::Delete, on};
    return std::nullopt;
}

PickResult PickList(ScreenContext& p, const std::vector<std::string>& items, int start, uint8_t highlightAttr) {
    PickListWidget list(items, start, highlightAttr);
    return RunModal(p, list);
}

}  // namespace vora
