/*
 * Turns mouse events into button states and movement relative to a placed cell. OnEvent records
 * the buttons and the real cell, and Place makes that cell the origin. Read adds the distance from
 * the origin to the placed cell.
 */
#include "platform/terminal_mouse.h"

namespace vora::platform {

void MouseTracker::OnEvent(const MouseEvent& e, int64_t nowMs) {
    const int bit = e.Button == 0 ? 1 : e.Button == 2 ? 2 : 0;
    switch (e.Kind) {
        case MouseEvent::Kind::Press:
            if (bit) {
                Held_ |= bit;
                Latched_ |= bit;
                PressMs_ = nowMs;
            }
            break;
        case MouseEvent::Kind::Release:
            Held_ = e.Button == 3 ? 0 : Held_ & ~bit;
            break;
        case MouseEvent::Kind::Motion:
            if (e.Button == 3) Held_ = 0;  // moving with no button held
            break;
    }
    Row_ = e.Row;
    Col_ = e.Col;
    Known_ = true;
    if (!OriginKnown_) {
        // The first report after placing gives no movement.
        OriginRow_ = Row_;
        OriginCol_ = Col_;
        OriginKnown_ = true;
    }
}

MouseReport MouseTracker::Read(int64_t nowMs) {
    MouseReport r;
    r.Row = PlacedRow_ + (OriginKnown_ ? Row_ - OriginRow_ : 0);
    r.Col = PlacedCol_ + (OriginKnown_ ? Col_ - OriginCol_ : 0);
    int buttons = Held_ | Latched_;
    // A lone press at 100 ms reads as 0 until 150 ms; its latch stays set, so a click released
    // meanwhile is still reported.
    if ((buttons == 1 || buttons == 2) && nowMs - PressMs_ < BothButtonsMs) buttons = 0;  // the other may follow
    if (buttons) Latched_ = 0;
    r.Buttons = buttons;
    return r;
}

void MouseTracker::Place(int row, int col) {
    PlacedRow_ = row;
    PlacedCol_ = col;
    // Before any event there is no real cell, so the first one becomes the origin.
    OriginKnown_ = Known_;
    OriginRow_ = Row_;
    OriginCol_ = Col_;
}

}  // namespace vora::platform
