#include "ui/menus.h"

#include "headless_fixture.h"
#include "support/widget_keys.h"

namespace vora {
namespace {

constexpr uint8_t kWin = 0x1E, kHigh = 0x4F, kLetter = 0x1C, kOff = 0x18;

// "1" for each enabled item, "0" for each disabled one.
EnabledItems Mask(std::string_view ones) {
    EnabledItems enabled;
    for (char c : ones) enabled.push_back(c == '1');
    return enabled;
}

const std::vector<std::string> kFour = {"Open", "Create", "Modify", "Rename"};
const std::vector<std::string> kBarItems = {"Records", "Query/Report", "Calculate", "Formfill", "Misc."};
const int kBarCols[] = {6, 18, 35, 49, 62};  // where each item starts

struct MenuTest : testing::Headless {
    std::vector<std::string> items;
    int selected = 0, last = 0;
    // A pull-down at row 4, column 10, tall enough for the items, 14 wide.
    MenuOutcome Vertical(const std::string& script, std::vector<std::string> list, const std::string& mask,
                         int style = 1, bool letters = true) {
        Start(script);
        items = std::move(list);
        OpenWindow(*p, 4, 10, static_cast<int>(items.size()) + 2, 14, kWin, kWin, 1);
        return VerticalMenu(*p, items, Mask(mask), selected, last, kHigh, kLetter, kOff, style, letters);
    }
    // The same menu driven key by key: how it ended, or nothing while it waits.
    std::optional<MenuOutcome> DriveVertical(const std::string& script, const std::string& mask, int style) {
        Start("");
        OpenWindow(*p, 4, 10, 6, 14, kWin, kWin, 1);
        VerticalMenuWidget menu(kFour, Mask(mask), selected, last, {kHigh, kLetter, kOff, style, true},
                                MenuPlace::Alone);
        return testing::DriveWidget(*p, menu, script);
    }
    // A bar across a window at row 1, 80 wide: its item, 0 for Esc.
    int Bar(const std::string& script, const std::string& mask = "11111") {
        Start(script);
        OpenWindow(*p, 1, 1, 3, 80, kWin, kWin, 1);
        MenuBarWidget bar(kBarItems, Mask(mask), kHigh, kLetter, true, 5, 1);
        return MenuBar(*p, bar).item;
    }
};


TEST_F(MenuTest, VerticalKeyScripts) {
    struct Case {
        const char* keys;
        const char* mask;
        int selected, last;
        int result, lastAfter;
    } cases[] = {
        {"{Enter}", "1111", 0, 0, 1, 0},
        {"{Enter}", "1111", 0, 3, 3, 3},  // start from last
        {"{Enter}", "1101", 3, 0, 4, 0},  // disabled start moves forward
        {"{Up}{Enter}", "1101", 3, 0, 2, 0},
        {"{Down}{Enter}", "1101", 4, 0, 1, 0},  // wraps from n to 1
        {"{Up}{Enter}", "0111", 2, 0, 4, 0},    // wraps from 1 to n, skipping item 1
        {"{Down}{Down}{Enter}", "1011", 1, 0, 4, 0},
        {"{End}{Enter}", "1110", 1, 0, 3, 0},   // End skips backwards
        {"{Home}{Enter}", "0110", 3, 0, 2, 0},  // Home skips forwards
        {"{Esc}", "1111", 2, 0, 0, 0},
        {"m", "1111", 1, 0, 3, 3},              // a letter chooses at once
        {"M", "1111", 1, 0, 3, 3},
        {"mx{Enter}", "1101", 1, 0, 1, 0},     // Modify is disabled; x matches nothing
        {"o{Enter}", "0111", 2, 0, 2, 0},       // a disabled item's letter does nothing
        {"{Left}{Right}{F1}{Enter}", "1111", 2, 0, 2, 0},  // sideways ignored without a bar
        {"\u2190\u266a{Down}{Enter}", "1111", 1, 0, 2, 0},  // ← and ♪ typed are neither Esc nor Enter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " " + c.mask);
        selected = c.selected;
        last = c.last;
        EXPECT_EQ(Vertical(c.keys, kFour, c.mask),
                  c.result != 0 ? MenuOutcome::Chosen(c.result) : MenuOutcome::Cancelled());
        EXPECT_EQ(selected, c.result);
        EXPECT_EQ(last, c.lastAfter);
        EXPECT_EQ(p->keys.MouseXThreshold, 1);
    }
}

TEST_F(MenuTest, NoEnabledItemReturnsWithoutReadingAKey) {
    selected = 2;
    last = 2;
    EXPECT_EQ(Vertical("", {"A", "B", "C"}, "000"), MenuOutcome::Cancelled());  // an empty script would throw on a read
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(last, 0);
}

TEST_F(MenuTest, LastItemWithTheLetterWins) {
    EXPECT_EQ(Vertical("d", {"Dial Phone", "DOS shell", "Memory", "Dateform"}, "1111"), MenuOutcome::Chosen(4));
    EXPECT_EQ(last, 4);
}

TEST_F(MenuTest, LeavingSidewaysToTheBar) {
    using End = MenuOutcome::End;
    for (auto [keys, end] : {std::pair{"{Down}{Left}", End::Left}, std::pair{"{Down}{Right}", End::Right}}) {
        SCOPED_TRACE(keys);
        Start(keys);
        items = kFour;
        OpenWindow(*p, 4, 10, 6, 14, kWin, kWin, 1);
        selected = 1;
        last = 0;
        const MenuOutcome outcome =
            VerticalMenu(*p, items, AllEnabled(4), selected, last, kHigh, kLetter, kOff, 1, true, MenuPlace::UnderBar);
        EXPECT_EQ(outcome, (MenuOutcome{end, 0}));
        EXPECT_TRUE(outcome.sideways());
        EXPECT_EQ(selected, 0);
        EXPECT_EQ(last, 2);
    }
}

TEST_F(MenuTest, VerticalDrawingAndHighlightStyles) {
    // Window at column 10, 14 wide: items centred at 10 + 7 - len/2.
    selected = 1;
    EXPECT_EQ(DriveVertical("{Down}", "1011", 1), std::nullopt);
    EXPECT_EQ(TextAt(*p, 5, 15, 4), "Open");
    EXPECT_EQ(TextAt(*p, 6, 14, 6), "Create");
    EXPECT_EQ(AttrAt(5, 15), kLetter);  // first letter of an enabled item
    for (int c = 11; c <= 22; ++c) EXPECT_EQ(AttrAt(5, c), c == 15 ? kLetter : kWin) << c;  // highlight removed
    for (int c = 14; c < 20; ++c) EXPECT_EQ(AttrAt(6, c), kOff);  // disabled, letter included
    for (int c = 11; c <= 22; ++c) EXPECT_EQ(AttrAt(7, c), kHigh) << c;  // style 1: the whole row
    EXPECT_EQ(AttrAt(7, 10), kWin);
    EXPECT_EQ(AttrAt(7, 23), kWin);

    selected = 3;
    EXPECT_EQ(DriveVertical("", "1111", 2), std::nullopt);
    for (int c = 13; c <= 20; ++c) EXPECT_EQ(AttrAt(7, c), kHigh) << c;  // style 2: text and one cell each side
    EXPECT_EQ(AttrAt(7, 12), kWin);
    EXPECT_EQ(AttrAt(7, 21), kWin);

    selected = 3;
    EXPECT_EQ(DriveVertical("{Up}", "1111", 3), std::nullopt);
    EXPECT_EQ(TextAt(*p, 7, 12, 2), "  ");  // the old pointer is blanked
    EXPECT_EQ(TextAt(*p, 6, 12, 2), "\xCD\x10");
    EXPECT_EQ(AttrAt(6, 14), kLetter);  // no bar in style 3
}

TEST_F(MenuTest, MouseNeedsALargerSidewaysMove) {
    // 8 columns right of the reference point: a Right key at threshold 1, nothing at 10.
    Start("{Mouse 11 49 0}{Enter}");
    items = kFour;
    OpenWindow(*p, 4, 10, 6, 14, kWin, kWin, 1);
    selected = 2;
    const MenuOutcome outcome =
        VerticalMenu(*p, items, AllEnabled(4), selected, last, kHigh, kLetter, kOff, 1, true, MenuPlace::UnderBar);
    EXPECT_EQ(outcome, MenuOutcome::Chosen(2));
    EXPECT_EQ(p->keys.MouseXThreshold, 1);
}

TEST_F(MenuTest, BarLayout) {
    Start("");
    OpenWindow(*p, 1, 1, 3, 80, kWin, kWin, 1);
    MenuBarWidget bar(kBarItems, AllEnabled(5), kHigh, kLetter, true, 5, 1);
    EXPECT_EQ(testing::DriveWidget(*p, bar, ""), std::nullopt);
    EXPECT_EQ(TextAt(*p, 2, 6, 7), "Records");  // window column 1 + gap 5
    EXPECT_EQ(TextAt(*p, 2, 13, 5), std::string(5, ' '));
    EXPECT_EQ(TextAt(*p, 2, 18, 12), "Query/Report");
    EXPECT_EQ(TextAt(*p, 2, 35, 9), "Calculate");
    for (int c = 6; c <= 12; ++c) EXPECT_EQ(AttrAt(2, c), kHigh) << c;  // the item's own cells
    EXPECT_EQ(AttrAt(2, 5), kWin);
    EXPECT_EQ(AttrAt(2, 13), kWin);
    EXPECT_EQ(AttrAt(2, 18), kLetter);
    EXPECT_EQ(AttrAt(2, 19), kWin);
}

TEST_F(MenuTest, BarKeyScripts) {
    struct Case {
        const char* keys;
        const char* mask;
        int result;
    } cases[] = {
        {"{Enter}", "11111", 1},
        {"{Right}{Right}{Enter}", "11111", 3},
        {"{Left}{Enter}", "11111", 5},    // wraps
        {"{End}{Right}{Enter}", "11111", 1},
        {"{Right}{Right}{Right}{Home}{Enter}", "11111", 1},
        {"{Right}{Right}{Right}{Enter}", "11101", 4},  // disabled items are not skipped
        {"{Right}{Right}{Right}{Down}{Left}{Down}", "11101", 3},  // Down only on an enabled item
        {"f", "11101", 4},                // letters ignore the mask
        {"m", "11111", 5},
        {"{Esc}", "11111", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        selected = 0;
        last = 0;
        EXPECT_EQ(Bar(c.keys, c.mask), c.result);
        EXPECT_EQ(p->keys.MouseXThreshold, 1);
    }
}

TEST_F(MenuTest, BarWalksWhenItsPullDownIsLeftSideways) {
    using End = MenuOutcome::End;
    struct Case {
        const char* toItem;  // keys that choose the item whose pull-down is left
        End left;
        const char* mask;
        int result;          // -1: the bar waits on item 4, which cannot be chosen
    } cases[] = {{"q", End::Right, "11111", 3},
                 {"r", End::Left, "11111", 5},
                 {"m", End::Right, "11111", 1},
                 {"c", End::Right, "11101", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toItem);
        Start("");
        OpenWindow(*p, 1, 1, 3, 80, kWin, kWin, 1);
        MenuBarWidget bar(kBarItems, Mask(c.mask), kHigh, kLetter, true, 5, 1);
        ASSERT_TRUE(testing::DriveWidget(*p, bar, c.toItem));
        bar.PullDownEnded({c.left, 0});
        if (c.result > 0) {
            EXPECT_EQ(testing::DriveWidget(*p, bar, ""), MenuOutcome::Chosen(c.result));  // without a key
            EXPECT_EQ(AttrAt(2, kBarCols[c.result - 1] + 1), kHigh);  // the item it walked to is highlighted
        } else {
            EXPECT_EQ(testing::DriveWidget(*p, bar, ""), std::nullopt);
            EXPECT_EQ(bar.selected(), 4);
            // Still walking: moving on reaches an item that is chosen at once.
            EXPECT_EQ(testing::AnswerKeys(*p, bar, "{Right}"), MenuOutcome::Chosen(5));
        }
    }
}

TEST_F(MenuTest, ABarWalksOnlyRightAfterItsPullDown) {
    // Through MenuBar a walk lasts one run: an item with no pull-down leaves it waiting.
    Start("q{Enter}");
    OpenWindow(*p, 1, 1, 3, 80, kWin, kWin, 1);
    MenuBarWidget bar(kBarItems, AllEnabled(5), kHigh, kLetter, true, 5, 1);
    EXPECT_EQ(MenuBar(*p, bar), MenuOutcome::Chosen(2));
    bar.PullDownEnded({MenuOutcome::End::Left, 0});
    EXPECT_EQ(MenuBar(*p, bar), MenuOutcome::Chosen(1));  // walked, reading no key
    EXPECT_EQ(MenuBar(*p, bar), MenuOutcome::Chosen(1));  // waited for Enter

    // A pull-down left with Esc, or a bar left with Esc, leaves the next run waiting.
    Start("");
    OpenWindow(*p, 1, 1, 3, 80, kWin, kWin, 1);
    MenuBarWidget other({"A", "B", "C"}, AllEnabled(3), kHigh, kLetter, true, 5, 1);
    ASSERT_EQ(testing::DriveWidget(*p, other, "b"), MenuOutcome::Chosen(2));
    other.PullDownEnded(MenuOutcome::Cancelled());
    EXPECT_EQ(testing::DriveWidget(*p, other, ""), std::nullopt);
    ASSERT_EQ(testing::AnswerKeys(*p, other, "{Esc}"), MenuOutcome::Cancelled());
    // Left with Esc, the bar starts again from the item last chosen by its letter.
    other.PullDownEnded({MenuOutcome::End::Right, 0});
    EXPECT_EQ(testing::DriveWidget(*p, other, ""), std::nullopt);
    EXPECT_EQ(testing::AnswerKeys(*p, other, "{Enter}"), MenuOutcome::Chosen(2));
}

}  // namespace
}  // namespace vora
