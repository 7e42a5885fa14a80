#include <gtest/gtest.h>

#include <functional>

#include "platform/headless_console.h"
#include "program/program.h"

namespace vora {
namespace {

struct ScreenTest : ::testing::Test {
    platform::HeadlessConsole Console{{}, nullptr, nullptr, false};
    Program P{Console};
    void SetUp() override { InitWindowing(P); }
};

TEST_F(ScreenTest, MakeAttrFollowsThePcConvention) {
    // Background times 16 plus foreground: 1 * 16 + 14 = 30. A foreground above 15 sets the top
    // bit, so 31 gives 128 + 15 = 143.
    EXPECT_EQ(MakeAttr(14, 1), 30);
    EXPECT_EQ(MakeAttr(31, 0), 143);
}

TEST_F(ScreenTest, PutCentredAndEmptyText) {
    PutCentred(P, 10, 1, 80, "ABCD", 0x1F);
    EXPECT_EQ(TextAt(P, 10, 37, 6), " ABCD ");
    EXPECT_EQ(CellAt(P, 10, 38).Attr, 0x1F);
    auto before = P.Screen.Frame;
    PutText(P, 5, 5, "", 0x70);
    EXPECT_EQ(before.Cells, P.Screen.Frame.Cells);
}

// PutText copies many characters a step: every length up to three steps of
// sixteen, at places that cut it at either end of the screen, gives the cells
// a copy character by character gives, and touches no cell beside them.
TEST_F(ScreenTest, PutTextWritesTheCellsACharacterAtATimeCopyWrites) {
    constexpr long Cells = 25 * 80;
    const long starts[] = {-60, -17, -1, 0, 1, 7, 1000, Cells - 50, Cells - 16, Cells - 3, Cells - 1};
    for (long length = 0; length <= 50; ++length)
        for (const long start : starts) {
            SCOPED_TRACE(::testing::Message() << length << " characters from cell " << start);
            std::string text(static_cast<size_t>(length), ' ');
            for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(0x80 + 37 * i + length);
            const uint8_t attr = static_cast<uint8_t>(0x9E + length);
            for (auto& cell : P.Screen.Frame.Cells) cell = {'.', 0x07};
            auto expected = P.Screen.Frame.Cells;
            for (long i = 0; i < length; ++i)
                if (start + i >= 0 && start + i < Cells)
                    expected[static_cast<size_t>(start + i)] = {static_cast<uint8_t>(text[i]), attr};
            // Row and column of the start cell, as far off the screen as it lies.
            const long row = (start >= 0 ? start / 80 : (start - 79) / 80) + 1;
            const long col = start - (row - 1) * 80 + 1;
            PutText(P, static_cast<int>(row), static_cast<int>(col), text, attr);
            ASSERT_EQ(P.Screen.Frame.Cells, expected);
        }
}

// A clear after any kind of write, or in other colours, blanks every cell
// again; one with nothing written since leaves the same cells.
TEST_F(ScreenTest, ClearScreenAfterEveryKindOfWrite) {
    const uint8_t blank = 0x07;
    // Each ends with one kind of write after a clear.
    const std::function<void()> writes[] = {
        [&] { PutText(P, 25, 80, "X", 0x07); },
        [&] { FillRegion(P, 3, 3, 1, 1, 'Y', 0x07); },
        [&] { SetRegionAttr(P, 12, 40, 1, 1, 0x70); },
        [&] { OpenWindow(P, 5, 10, 5, 20, 0x1F, 0x1F, 1, 0x08, 2, 0); },
        [&] {
            FillRegion(P, 5, 10, 5, 20, '.', 0x1F);
            OpenWindow(P, 5, 10, 5, 20, 0x1F, 0x1F, 1);
            ClearScreen(P, blank);
            CloseWindow(P);  // puts back the dots the window covered
        },
        [&] {
            OpenWindow(P, 5, 10, 5, 20, 0x1F, 0x1F, 1);
            ClearScreen(P, blank);
            ScrollWindow(P, 'U');  // a blank row in the window's colours
        },
    };
    FillRegion(P, 1, 1, 25, 80, '.', 0x1F);
    auto expectBlank = [&](uint8_t attr, int step) {
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c) {
                const platform::Cell cell = CellAt(P, r, c);
                ASSERT_TRUE(cell.Ch == ' ' && cell.Attr == attr) << step << " at " << r << "," << c;
            }
    };
    int step = 0;
    for (const auto& write : writes) {
        ClearScreen(P, blank);
        expectBlank(blank, step);
        write();
        ClearScreen(P, blank);
        expectBlank(blank, step);
        ClearScreen(P, blank);  // nothing written since
        expectBlank(blank, step);
        ++step;
    }
    ClearScreen(P, 0x17);
    expectBlank(0x17, step);
    MoveCursor(P, 5, 5);
    ClearScreen(P, 0x17);
    EXPECT_EQ(P.Screen.Frame.CursorRow, 1);
    EXPECT_EQ(P.Screen.Frame.CursorCol, 1);
}

TEST_F(ScreenTest, ShadowGeometryAndRestore) {
    FillRegion(P, 1, 1, 25, 80, '.', 0x07);
    MoveCursor(P, 3, 4);
    SetTextAttr(P, 0x07);
    auto before = P.Screen.Frame;
    OpenWindow(P, 5, 10, 5, 20, 0x1F, 0x1F, 1, 0x08, 2, 0);
    for (int r = 6; r <= 9; ++r) {
        EXPECT_EQ(CellAt(P, r, 30).Attr, 0x08) << r;
        EXPECT_EQ(CellAt(P, r, 31).Attr, 0x08) << r;
        EXPECT_EQ(CellAt(P, r, 30).Ch, '.');
    }
    for (int c = 12; c <= 31; ++c) EXPECT_EQ(CellAt(P, 10, c).Attr, 0x08) << c;
    EXPECT_EQ(CellAt(P, 10, 11).Attr, 0x07);
    EXPECT_EQ(CellAt(P, 5, 32).Attr, 0x07);
    EXPECT_EQ(P.Screen.Frame.CursorRow, 6);
    EXPECT_EQ(P.Screen.Frame.CursorCol, 11);
    CloseWindow(P);
    EXPECT_EQ(before.Cells, P.Screen.Frame.Cells);
    EXPECT_EQ(P.Screen.Frame.CursorRow, 3);
    EXPECT_EQ(P.Screen.Frame.CursorCol, 4);
    EXPECT_EQ(P.Screen.OutputAttr, 0x07);
    CloseWindow(P);  // nothing open: nothing changes
    EXPECT_EQ(before.Cells, P.Screen.Frame.Cells);
}

TEST_F(ScreenTest, WinTitlePositions) {
    OpenWindow(P, 4, 10, 6, 20, 0x1F, 0x1F, 1);
    WinTitle(P, 3, 0x4F, "ABC");
    EXPECT_EQ(TextAt(P, 4, 25, 3), "ABC");
    WinTitle(P, 1, 0x4F, "XY");
    EXPECT_EQ(TextAt(P, 4, 12, 2), "XY");
    EXPECT_EQ(CellAt(P, 4, 11).Ch, 0xC4);
    WinTitle(P, 6, 0x4F, "Z");
    EXPECT_EQ(TextAt(P, 9, 27, 1), "Z");
    EXPECT_EQ(CellAt(P, 4, 10).Ch, 0xDA);
    EXPECT_EQ(CellAt(P, 9, 29).Ch, 0xD9);
}

// A title as wide as its box, or wider, stops short of the frame's corners.
TEST_F(ScreenTest, WinTitleKeepsTheCorners) {
    struct Case {
        int Position, Row;
        const char* Text;
        const char* Shown;  // columns 66 to 76
    } cases[] = {
        {1, 4, "EXIT VORA", "\xDA\xC4" "EXIT VOR" "\xBF"},  // its start
        {2, 4, "EXIT VORA", "\xDA" "EXIT VORA" "\xBF"},
        {3, 4, "EXIT VORA", "\xDA" "XIT VORA" "\xC4\xBF"},  // its end
        {5, 7, "A TITLE TOO WIDE", "\xC0" "TLE TOO W" "\xD9"},  // its middle
    };
    for (const Case& c : cases) {
        OpenWindow(P, 4, 66, 4, 11, 0x1F, 0x1F, 1);
        WinTitle(P, c.Position, 0x4F, c.Text);
        EXPECT_EQ(TextAt(P, c.Row, 66, 11), c.Shown) << c.Position;
        CloseWindow(P);
    }
}

}  // namespace
}  // namespace vora
