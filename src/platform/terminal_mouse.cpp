/*
 * Folds button and motion events into button bits and a current cell, which Read reports relative
 * to the last placement. Both take their times from the caller, which must use one clock.
 */
#include "platform/terminal_mouse.h"

namespace vora::platform {

void MouseTracker::OnEvent(const MouseEvent& e, int64_t nowMs) {
    const int bit = e.button == 0 ? 1 : e.button == 2 ? 2 : 0;
    switch (e.kind) {
        case MouseEvent::Kind::Press:
            if (bit) {
                held_ |= bit;
                latched_ |= bit;
                pressMs_ = nowMs;
            }
            break;
        case MouseEvent::Kind::Release:
            held_ = e.button == 3 ? 0 : held_ & ~bit;
            break;
        case MouseEvent::Kind::Motion:
            if (e.button == 3) held_ = 0;  // moving with no button held
            break;
    }
    row_ = e.row;
    col_ = e.col;
    known_ = true;
    if (!originKnown_) {
        // The first report after placing gives no movement.
        originRow_ = row_;
        originCol_ = col_;
        originKnown_ = true;
    }
}

MouseReport MouseTracker::Read(int64_t nowMs) {
    MouseReport r;
    r.row = placedRow_ + (originKnown_ ? row_ - originRow_ : 0);
    r.col = placedCol_ + (originKnown_ ? col_ - originCol_ : 0);
    int buttons = held_ | latched_;
    // A lone button is held back but stays latched: a left click pressed at 1000 and released at
    // 1010 reads as 0 at 1030 and as 1 at 1050.
    if ((buttons == 1 || buttons == 2) && nowMs - pressMs_ < kBothButtonsMs) buttons = 0;  // the other may follow
    if (buttons) latched_ = 0;
    r.buttons = buttons;
    return r;
}

void MouseTracker::Place(int row, int col) {
    placedRow_ = row;
    placedCol_ = col;
    // Before any event the real cell is unknown, so the first event sets the origin instead.
    originKnown_ = known_;
    originRow_ = row_;
    originCol_ = col_;
}

}  // namespace vora::platform
