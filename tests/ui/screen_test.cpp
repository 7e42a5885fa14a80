#include <gtest/gtest.h>

#include <functional>

#include "platform/headless_console.h"
#include "program/program.h"

namespace vora {
namespace {

struct ScreenTest : ::testing::Test {
    platform::HeadlessConsole console{{}, nullptr, nullptr, false};
    Program p{console};
    void SetUp() override { InitWindowing(p); }
};

TEST_F(ScreenTest, MakeAttrFollowsThePcConvention) {
    EXPECT_EQ(MakeAttr(14, 1), 30);
    EXPECT_EQ(MakeAttr(31, 0), 143);
}

TEST_F(ScreenTest, PutCentredAndEmptyText) {
    PutCentred(p, 10, 1, 80, "ABCD", 0x1F);
    EXPECT_EQ(TextAt(p, 10, 37, 6), " ABCD ");
    EXPECT_EQ(CellAt(p, 10, 38).attr, 0x1F);
    auto before = p.screen.frame;
    PutText(p, 5, 5, "", 0x70);
    EXPECT_EQ(before.cells, p.screen.frame.cells);
}

// A clear after any kind of write, or in other colours, blanks every cell
// again; one with nothing written since leaves the same cells.
TEST_F(ScreenTest, ClearScreenAfterEveryKindOfWrite) {
    const uint8_t blank = 0x07;
    // Each ends with one kind of write after a clear.
    const std::function<void()> writes[] = {
        [&] { PutText(p, 25, 80, "X", 0x07); },
        [&] { FillRegion(p, 3, 3, 1, 1, 'Y', 0x07); },
        [&] { SetRegionAttr(p, 12, 40, 1, 1, 0x70); },
        [&] { OpenWindow(p, 5, 10, 5, 20, 0x1F, 0x1F, 1, 0x08, 2, 0); },
        [&] {
            FillRegion(p, 5, 10, 5, 20, '.', 0x1F);
            OpenWindow(p, 5, 10, 5, 20, 0x1F, 0x1F, 1);
            ClearScreen(p, blank);
            CloseWindow(p);  // puts back the dots the window covered
        },
        [&] {
            OpenWindow(p, 5, 10, 5, 20, 0x1F, 0x1F, 1);
            ClearScreen(p, blank);
            ScrollWindow(p, 'U');  // a blank row in the window's colours
        },
    };
    FillRegion(p, 1, 1, 25, 80, '.', 0x1F);
    auto expectBlank = [&](uint8_t attr, int step) {
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c) {
                const platform::Cell cell = CellAt(p, r, c);
                ASSERT_TRUE(cell.ch == ' ' && cell.attr == attr) << step << " at " << r << "," << c;
            }
    };
    int step = 0;
    for (const auto& write : writes) {
        ClearScreen(p, blank);
        expectBlank(blank, step);
        write();
        ClearScreen(p, blank);
        expectBlank(blank, step);
        ClearScreen(p, blank);  // nothing written since
        expectBlank(blank, step);
        ++step;
    }
    ClearScreen(p, 0x17);
    expectBlank(0x17, step);
    MoveCursor(p, 5, 5);
    ClearScreen(p, 0x17);
    EXPECT_EQ(p.screen.frame.cursorRow, 1);
    EXPECT_EQ(p.screen.frame.cursorCol, 1);
}

TEST_F(ScreenTest, ShadowGeometryAndRestore) {
    FillRegion(p, 1, 1, 25, 80, '.', 0x07);
    MoveCursor(p, 3, 4);
    SetTextAttr(p, 0x07);
    auto before = p.screen.frame;
    OpenWindow(p, 5, 10, 5, 20, 0x1F, 0x1F, 1, 0x08, 2, 0);
    for (int r = 6; r <= 9; ++r) {
        EXPECT_EQ(CellAt(p, r, 30).attr, 0x08) << r;
        EXPECT_EQ(CellAt(p, r, 31).attr, 0x08) << r;
        EXPECT_EQ(CellAt(p, r, 30).ch, '.');
    }
    for (int c = 12; c <= 31; ++c) EXPECT_EQ(CellAt(p, 10, c).attr, 0x08) << c;
    EXPECT_EQ(CellAt(p, 10, 11).attr, 0x07);
    EXPECT_EQ(CellAt(p, 5, 32).attr, 0x07);
    EXPECT_EQ(p.screen.frame.cursorRow, 6);
    EXPECT_EQ(p.screen.frame.cursorCol, 11);
    CloseWindow(p);
    EXPECT_EQ(before.cells, p.screen.frame.cells);
    EXPECT_EQ(p.screen.frame.cursorRow, 3);
    EXPECT_EQ(p.screen.frame.cursorCol, 4);
    EXPECT_EQ(p.screen.outputAttr, 0x07);
    CloseWindow(p);  // nothing open: nothing changes
    EXPECT_EQ(before.cells, p.screen.frame.cells);
}

TEST_F(ScreenTest, WinTitlePositions) {
    OpenWindow(p, 4, 10, 6, 20, 0x1F, 0x1F, 1);
    WinTitle(p, 3, 0x4F, "ABC");
    EXPECT_EQ(TextAt(p, 4, 25, 3), "ABC");
    WinTitle(p, 1, 0x4F, "XY");
    EXPECT_EQ(TextAt(p, 4, 12, 2), "XY");
    EXPECT_EQ(CellAt(p, 4, 11).ch, 0xC4);
    WinTitle(p, 6, 0x4F, "Z");
    EXPECT_EQ(TextAt(p, 9, 27, 1), "Z");
    EXPECT_EQ(CellAt(p, 4, 10).ch, 0xDA);
    EXPECT_EQ(CellAt(p, 9, 29).ch, 0xD9);
}

// A title as wide as its box, or wider, stops short of the frame's corners.
TEST_F(ScreenTest, WinTitleKeepsTheCorners) {
    struct Case {
        int position, row;
        const char* text;
        const char* shown;  // columns 66 to 76
    } cases[] = {
        {1, 4, "EXIT VORA", "\xDA\xC4" "EXIT VOR" "\xBF"},  // its start
        {2, 4, "EXIT VORA", "\xDA" "EXIT VORA" "\xBF"},
        {3, 4, "EXIT VORA", "\xDA" "XIT VORA" "\xC4\xBF"},  // its end
        {5, 7, "A TITLE TOO WIDE", "\xC0" "TLE TOO W" "\xD9"},  // its middle
    };
    for (const Case& c : cases) {
        OpenWindow(p, 4, 66, 4, 11, 0x1F, 0x1F, 1);
        WinTitle(p, c.position, 0x4F, c.text);
        EXPECT_EQ(TextAt(p, c.row, 66, 11), c.shown) << c.position;
        CloseWindow(p);
    }
}

}  // namespace
}  // namespace vora
