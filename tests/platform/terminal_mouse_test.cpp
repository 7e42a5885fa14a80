/*
 * Feeds MouseTracker hand-made terminal events and checks the cell and button mask that Read
 * returns. Times are passed in to both OnEvent and Read, so no real clock or terminal is involved
 * and each result depends only on the order and times given. Each case starts with a fresh
 * tracker, because position, held buttons and unread clicks carry over between calls.
 */
#include "platform/terminal_mouse.h"

#include <gtest/gtest.h>

namespace vora::platform {
namespace {

MouseEvent Ev(decltype(MouseEvent::Kind) kind, int button, int row, int col) { return {kind, button, row, col}; }
constexpr auto Press = MouseEvent::Kind::Press;
constexpr auto Release = MouseEvent::Kind::Release;
constexpr auto Motion = MouseEvent::Kind::Motion;

TEST(MouseTracker, MovementIsMeasuredFromWherePlaced) {
    MouseTracker m;
    m.Place(10, 40);
    EXPECT_EQ(m.Read(0).Row, 10);  // no report yet: the pointer stands at the placed cell
    m.OnEvent(Ev(Motion, 3, 3, 70), 0);  // first report: the real cell that stands for 10,40
    MouseReport r = m.Read(0);
    EXPECT_EQ(r.Row, 10);
    EXPECT_EQ(r.Col, 40);
    // Two rows down and one column left of the first report at 3,70, so 10,40 becomes 12,39.
    m.OnEvent(Ev(Motion, 3, 5, 69), 10);
    r = m.Read(10);
    EXPECT_EQ(r.Row, 12);
    EXPECT_EQ(r.Col, 39);
    EXPECT_EQ(r.Buttons, 0);
    m.Place(10, 40);  // placing again makes the current cell the reference
    r = m.Read(20);
    EXPECT_EQ(r.Row, 10);
    EXPECT_EQ(r.Col, 40);
}

TEST(MouseTracker, ButtonsBothTogetherAndQuickClicks) {
    struct Step {
        MouseEvent Ev;
        int64_t At;
    };
    struct Case {
        const char* What;
        std::vector<Step> Steps;
        int64_t ReadAt;
        // Bit mask: 1 is left, 2 is right, 3 is both. A lone left press at 0 still reads 0 at 20,
        // but 1 at 60.
        int Buttons;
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
        for (const Step& s : c.Steps) m.OnEvent(s.Ev, s.At);
        EXPECT_EQ(m.Read(c.ReadAt).Buttons, c.Buttons) << c.What;
    }
}

TEST(MouseTracker, AClickIsReportedOnceAHeldButtonRepeats) {
    MouseTracker m;
    m.OnEvent(Ev(Press, 0, 1, 1), 0);
    m.OnEvent(Ev(Release, 0, 1, 1), 10);
    EXPECT_EQ(m.Read(100).Buttons, 1);
    // The first read used up the click, which had been kept past its release at 10.
    EXPECT_EQ(m.Read(400).Buttons, 0);
    m.OnEvent(Ev(Press, 2, 1, 1), 500);
    EXPECT_EQ(m.Read(600).Buttons, 2);
    EXPECT_EQ(m.Read(900).Buttons, 2);  // still held
    // No release is sent for the right button: this motion report alone ends the hold.
    m.OnEvent(Ev(Motion, 3, 2, 2), 950);  // moving with nothing held
    EXPECT_EQ(m.Read(1000).Buttons, 0);
}

}  // namespace
}  // namespace vora::platform
