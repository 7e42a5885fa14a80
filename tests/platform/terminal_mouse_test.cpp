/*
 * Checks how terminal mouse events become the pointer position and button bits that a caller polls
 * for. OnEvent records events and Read reports the state at a given time; both take the time as an
 * argument, so nothing here has to wait. Place sets the position from which later movement is
 * measured.
 */
#include "platform/terminal_mouse.h"

#include <gtest/gtest.h>

namespace vora::platform {
namespace {

// Buttons follow the xterm numbering: 0 left, 1 middle, 2 right, 3 none held, 64 the wheel.
// Reports use bits instead: 1 left, 2 right, 3 both.
MouseEvent Ev(MouseEvent::Kind kind, int button, int row, int col) { return {kind, button, row, col}; }
constexpr auto Press = MouseEvent::Kind::Press;
constexpr auto Release = MouseEvent::Kind::Release;
constexpr auto Motion = MouseEvent::Kind::Motion;

TEST(MouseTracker, MovementIsMeasuredFromWherePlaced) {
    MouseTracker m;
    m.Place(10, 40);
    EXPECT_EQ(m.Read(0).row, 10);  // no report yet: the pointer stands at the placed cell
    m.OnEvent(Ev(Motion, 3, 3, 70), 0);  // first report: the real cell that stands for 10,40
    MouseReport r = m.Read(0);
    EXPECT_EQ(r.row, 10);
    EXPECT_EQ(r.col, 40);
    // Two rows down and one column left of the first report at 3,70: 10 + (5 - 3) = 12 and 40 +
    // (69 - 70) = 39.
    m.OnEvent(Ev(Motion, 3, 5, 69), 10);
    r = m.Read(10);
    EXPECT_EQ(r.row, 12);
    EXPECT_EQ(r.col, 39);
    EXPECT_EQ(r.buttons, 0);
    m.Place(10, 40);  // placing again makes the current cell the reference
    r = m.Read(20);
    EXPECT_EQ(r.row, 10);
    EXPECT_EQ(r.col, 40);
}

TEST(MouseTracker, ButtonsBothTogetherAndQuickClicks) {
    struct Step {
        MouseEvent ev;
        int64_t at;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        // A lone press is held back at 20 and reported by 60; once the partner has come, both are
        // reported at 40 already.
        int64_t readAt;
        int buttons;
    } cases[] = {
        {"left held", {{Ev(Press, 0, 1, 1), 0}}, 60, 1},
        {"right held", {{Ev(Press, 2, 1, 1), 0}}, 60, 2},
        {"left, a partner may follow", {{Ev(Press, 0, 1, 1), 0}}, 20, 0},
        {"both within the window", {{Ev(Press, 0, 1, 1), 0}, {Ev(Press, 2, 1, 1), 30}}, 40, 3},
        {"quick click seen after release", {{Ev(Press, 0, 1, 1), 0}, {Ev(Release, 0, 1, 1), 15}}, 60, 1},
        {"middle button ignored", {{Ev(Press, 1, 1, 1), 0}}, 60, 0},
        {"wheel ignored", {{Ev(Press, 64, 1, 1), 0}}, 60, 0},
    };
    for (const Case& c : cases) {
        MouseTracker m;
        for (const Step& s : c.steps) m.OnEvent(s.ev, s.at);
        EXPECT_EQ(m.Read(c.readAt).buttons, c.buttons) << c.what;
    }
}

TEST(MouseTracker, AClickIsReportedOnceAHeldButtonRepeats) {
    MouseTracker m;
    m.OnEvent(Ev(Press, 0, 1, 1), 0);
    m.OnEvent(Ev(Release, 0, 1, 1), 10);
    // The release came before this read, so the click has to be kept until someone asks; reading
    // it uses it up.
    EXPECT_EQ(m.Read(100).buttons, 1);
    EXPECT_EQ(m.Read(400).buttons, 0);
    m.OnEvent(Ev(Press, 2, 1, 1), 500);
    EXPECT_EQ(m.Read(600).buttons, 2);
    EXPECT_EQ(m.Read(900).buttons, 2);  // still held
    m.OnEvent(Ev(Motion, 3, 2, 2), 950);  // moving with nothing held
    // No release of the right button was sent; the motion report with button 3 is enough to clear
    // it.
    EXPECT_EQ(m.Read(1000).buttons, 0);
}

}  // namespace
}  // namespace vora::platform
