#include "ui/menus.h"

#include "headless_fixture.h"
#include "support/widget_keys.h"

namespace vora {
namespace {

constexpr uint8_t WinAttr = 0x1E, High = 0x4F, Letter = 0x1C, Off = 0x18;

// "1" for each enabled item, "0" for each disabled one.
EnabledItems Mask(std::string_view ones) {
    EnabledItems enabled;
    for (char c : ones) enabled.push_back(c == '1');
    return enabled;
}

const std::vector<std::string> Four = {"Open", "Create", "Modify", "Rename"};
const std::vector<std::string> BarItems = {"Records", "Query/Report", "Calculate", "Formfill", "Misc."};
const int BarCols[] = {6, 18, 35, 49, 62};  // where each item starts

struct MenuTest : testing::Headless {
    std::vector<std::string> Items;
    int Selected = 0, Last = 0;
    // A pull-down at row 4, column 10, tall enough for the items, 14 wide.
    MenuOutcome Vertical(const std::string& script, std::vector<std::string> list, const std::string& mask,
                         int style = 1, bool letters = true) {
        Start(script);
        Items = std::move(list);
        OpenWindow(*P, 4, 10, static_cast<int>(Items.size()) + 2, 14, WinAttr, WinAttr, 1);
        return VerticalMenu(*P, Items, Mask(mask), Selected, Last, High, Letter, Off, style, letters);
    }
    // The same menu driven key by key: how it ended, or nothing while it waits.
    std::optional<MenuOutcome> DriveVertical(const std::string& script, const std::string& mask, int style) {
        Start("");
        OpenWindow(*P, 4, 10, 6, 14, WinAttr, WinAttr, 1);
        VerticalMenuWidget menu(Four, Mask(mask), Selected, Last, {High, Letter, Off, style, true},
                                MenuPlace::Alone);
        return testing::DriveWidget(*P, menu, script);
    }
    // A bar across a window at row 1, 80 wide: its item, 0 for Esc.
    int Bar(const std::string& script, const std::string& mask = "11111") {
        Start(script);
        OpenWindow(*P, 1, 1, 3, 80, WinAttr, WinAttr, 1);
        MenuBarWidget bar(BarItems, Mask(mask), High, Letter, true, 5, 1);
        return MenuBar(*P, bar).Item;
    }
};


TEST_F(MenuTest, VerticalKeyScripts) {
    struct Case {
        const char* Keys;
        const char* Mask;
        int Selected, Last;
        int Result, LastAfter;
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
        SCOPED_TRACE(std::string(c.Keys) + " " + c.Mask);
        Selected = c.Selected;
        Last = c.Last;
        EXPECT_EQ(Vertical(c.Keys, Four, c.Mask),
                  c.Result != 0 ? MenuOutcome::Chosen(c.Result) : MenuOutcome::Cancelled());
        EXPECT_EQ(Selected, c.Result);
        EXPECT_EQ(Last, c.LastAfter);
        EXPECT_EQ(P->Keys.MouseXThreshold, 1);
    }
}

TEST_F(MenuTest, NoEnabledItemReturnsWithoutReadingAKey) {
    Selected = 2;
    Last = 2;
    EXPECT_EQ(Vertical("", {"A", "B", "C"}, "000"), MenuOutcome::Cancelled());  // an empty script would throw on a read
    EXPECT_EQ(Selected, 0);
    EXPECT_EQ(Last, 0);
}

TEST_F(MenuTest, LastItemWithTheLetterWins) {
    EXPECT_EQ(Vertical("d", {"Dial Phone", "DOS shell", "Memory", "Dateform"}, "1111"), MenuOutcome::Chosen(4));
    EXPECT_EQ(Last, 4);
}

TEST_F(MenuTest, LeavingSidewaysToTheBar) {
    using End = decltype(MenuOutcome::End);
    for (auto [keys, end] : {std::pair{"{Down}{Left}", End::Left}, std::pair{"{Down}{Right}", End::Right}}) {
        SCOPED_TRACE(keys);
        Start(keys);
        Items = Four;
        OpenWindow(*P, 4, 10, 6, 14, WinAttr, WinAttr, 1);
        Selected = 1;
        Last = 0;
        const MenuOutcome outcome =
            VerticalMenu(*P, Items, AllEnabled(4), Selected, Last, High, Letter, Off, 1, true, MenuPlace::UnderBar);
        EXPECT_EQ(outcome, (MenuOutcome{end, 0}));
        EXPECT_TRUE(outcome.sideways());
        EXPECT_EQ(Selected, 0);
        EXPECT_EQ(Last, 2);
    }
}

TEST_F(MenuTest, VerticalDrawingAndHighlightStyles) {
    // Window at column 10, 14 wide: items centred at 10 + 7 - len/2.
    Selected = 1;
    EXPECT_EQ(DriveVertical("{Down}", "1011", 1), std::nullopt);
    EXPECT_EQ(TextAt(*P, 5, 15, 4), "Open");
    EXPECT_EQ(TextAt(*P, 6, 14, 6), "Create");
    EXPECT_EQ(AttrAt(5, 15), Letter);  // first letter of an enabled item
    for (int c = 11; c <= 22; ++c) EXPECT_EQ(AttrAt(5, c), c == 15 ? Letter : WinAttr) << c;  // highlight removed
    for (int c = 14; c < 20; ++c) EXPECT_EQ(AttrAt(6, c), Off);  // disabled, letter included
    for (int c = 11; c <= 22; ++c) EXPECT_EQ(AttrAt(7, c), High) << c;  // style 1: the whole row
    EXPECT_EQ(AttrAt(7, 10), WinAttr);
    EXPECT_EQ(AttrAt(7, 23), WinAttr);

    Selected = 3;
    EXPECT_EQ(DriveVertical("", "1111", 2), std::nullopt);
    for (int c = 13; c <= 20; ++c) EXPECT_EQ(AttrAt(7, c), High) << c;  // style 2: text and one cell each side
    EXPECT_EQ(AttrAt(7, 12), WinAttr);
    EXPECT_EQ(AttrAt(7, 21), WinAttr);

    Selected = 3;
    EXPECT_EQ(DriveVertical("{Up}", "1111", 3), std::nullopt);
    EXPECT_EQ(TextAt(*P, 7, 12, 2), "  ");  // the old pointer is blanked
    EXPECT_EQ(TextAt(*P, 6, 12, 2), "\xCD\x10");
    EXPECT_EQ(AttrAt(6, 14), Letter);  // no bar in style 3
}

TEST_F(MenuTest, MouseNeedsALargerSidewaysMove) {
    // 8 columns right of the reference point: a Right key at threshold 1, nothing at 10.
    Start("{Mouse 11 49 0}{Enter}");
    Items = Four;
    OpenWindow(*P, 4, 10, 6, 14, WinAttr, WinAttr, 1);
    Selected = 2;
    const MenuOutcome outcome =
        VerticalMenu(*P, Items, AllEnabled(4), Selected, Last, High, Letter, Off, 1, true, MenuPlace::UnderBar);
    EXPECT_EQ(outcome, MenuOutcome::Chosen(2));
    EXPECT_EQ(P->Keys.MouseXThreshold, 1);
}

TEST_F(MenuTest, BarLayout) {
    Start("");
    OpenWindow(*P, 1, 1, 3, 80, WinAttr, WinAttr, 1);
    MenuBarWidget bar(BarItems, AllEnabled(5), High, Letter, true, 5, 1);
    EXPECT_EQ(testing::DriveWidget(*P, bar, ""), std::nullopt);
    EXPECT_EQ(TextAt(*P, 2, 6, 7), "Records");  // window column 1 + gap 5
    EXPECT_EQ(TextAt(*P, 2, 13, 5), std::string(5, ' '));
    EXPECT_EQ(TextAt(*P, 2, 18, 12), "Query/Report");
    EXPECT_EQ(TextAt(*P, 2, 35, 9), "Calculate");
    for (int c = 6; c <= 12; ++c) EXPECT_EQ(AttrAt(2, c), High) << c;  // the item's own cells
    EXPECT_EQ(AttrAt(2, 5), WinAttr);
    EXPECT_EQ(AttrAt(2, 13), WinAttr);
    EXPECT_EQ(AttrAt(2, 18), Letter);
    EXPECT_EQ(AttrAt(2, 19), WinAttr);
}

TEST_F(MenuTest, BarKeyScripts) {
    struct Case {
        const char* Keys;
        const char* Mask;
        int Result;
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
        SCOPED_TRACE(c.Keys);
        Selected = 0;
        Last = 0;
        EXPECT_EQ(Bar(c.Keys, c.Mask), c.Result);
        EXPECT_EQ(P->Keys.MouseXThreshold, 1);
    }
}

TEST_F(MenuTest, BarWalksWhenItsPullDownIsLeftSideways) {
    using End = decltype(MenuOutcome::End);
    struct Case {
        const char* ToItem;  // keys that choose the item whose pull-down is left
        End Left;
        const char* Mask;
        int Result;          // -1: the bar waits on item 4, which cannot be chosen
    } cases[] = {{"q", End::Right, "11111", 3},
                 {"r", End::Left, "11111", 5},
                 {"m", End::Right, "11111", 1},
                 {"c", End::Right, "11101", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ToItem);
        Start("");
        OpenWindow(*P, 1, 1, 3, 80, WinAttr, WinAttr, 1);
        MenuBarWidget bar(BarItems, Mask(c.Mask), High, Letter, true, 5, 1);
        ASSERT_TRUE(testing::DriveWidget(*P, bar, c.ToItem));
        bar.PullDownEnded({c.Left, 0});
        if (c.Result > 0) {
            EXPECT_EQ(testing::DriveWidget(*P, bar, ""), MenuOutcome::Chosen(c.Result));  // without a key
            EXPECT_EQ(AttrAt(2, BarCols[c.Result - 1] + 1), High);  // the item it walked to is highlighted
        } else {
            EXPECT_EQ(testing::DriveWidget(*P, bar, ""), std::nullopt);
            EXPECT_EQ(bar.selected(), 4);
            // Still walking: moving on reaches an item that is chosen at once.
            EXPECT_EQ(testing::AnswerKeys(*P, bar, "{Right}"), MenuOutcome::Chosen(5));
        }
    }
}

TEST_F(MenuTest, ABarWalksOnlyRightAfterItsPullDown) {
    // Through MenuBar a walk lasts one run: an item with no pull-down leaves it waiting.
    Start("q{Enter}");
    OpenWindow(*P, 1, 1, 3, 80, WinAttr, WinAttr, 1);
    MenuBarWidget bar(BarItems, AllEnabled(5), High, Letter, true, 5, 1);
    EXPECT_EQ(MenuBar(*P, bar), MenuOutcome::Chosen(2));
    bar.PullDownEnded({MenuOutcome::End::Left, 0});
    EXPECT_EQ(MenuBar(*P, bar), MenuOutcome::Chosen(1));  // walked, reading no key
    EXPECT_EQ(MenuBar(*P, bar), MenuOutcome::Chosen(1));  // waited for Enter

    // A pull-down left with Esc, or a bar left with Esc, leaves the next run waiting.
    Start("");
    OpenWindow(*P, 1, 1, 3, 80, WinAttr, WinAttr, 1);
    MenuBarWidget other({"A", "B", "C"}, AllEnabled(3), High, Letter, true, 5, 1);
    ASSERT_EQ(testing::DriveWidget(*P, other, "b"), MenuOutcome::Chosen(2));
    other.PullDownEnded(MenuOutcome::Cancelled());
    EXPECT_EQ(testing::DriveWidget(*P, other, ""), std::nullopt);
    ASSERT_EQ(testing::AnswerKeys(*P, other, "{Esc}"), MenuOutcome::Cancelled());
    // Left with Esc, the bar starts again from the item last chosen by its letter.
    other.PullDownEnded({MenuOutcome::End::Right, 0});
    EXPECT_EQ(testing::DriveWidget(*P, other, ""), std::nullopt);
    EXPECT_EQ(testing::AnswerKeys(*P, other, "{Enter}"), MenuOutcome::Chosen(2));
}

}  // namespace
}  // namespace vora
