#include "ui/menus.h"

#include "headless_fixture.h"

namespace vora {
namespace {

constexpr uint8_t kWin = 0x1E, kHigh = 0x4F, kLetter = 0x1C, kOff = 0x18;

// "1" for each enabled item, "0" for each disabled one.
EnabledItems Mask(std::string_view ones) {
    EnabledItems enabled;
    for (char c : ones) enabled.push_back(c == '1');
    return enabled;
}

struct MenuTest : testing::Headless {
    std::vector<std::string> items;
    int selected = 0, last = 0;
    // A pull-down at row 4, column 10, tall enough for the items, 14 wide.
    int Vertical(const std::string& script, std::vector<std::string> list, const std::string& mask, int style = 1,
                 bool letters = true) {
        Start(script);
        items = std::move(list);
        OpenWindow(*p, 4, 10, static_cast<int>(items.size()) + 2, 14, kWin, kWin, 1);
        return VerticalMenu(*p, items, Mask(mask), selected, last, kHigh, kLetter, kOff, style, letters);
    }
    int Bar(const std::string& script, const std::string& mask = "11111") {
        Start(script);
        items = {"Records", "Query/Report", "Calculate", "Formfill", "Misc."};
        OpenWindow(*p, 1, 1, 3, 80, kWin, kWin, 1);
        return MenuBar(*p, items, Mask(mask), selected, last, kHigh, kLetter, true, 5, 1);
    }
};

const std::vector<std::string> kFour = {"Open", "Create", "Modify", "Rename"};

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
        EXPECT_EQ(Vertical(c.keys, kFour, c.mask), c.result);
        EXPECT_EQ(selected, c.result);
        EXPECT_EQ(last, c.lastAfter);
        EXPECT_EQ(p->ui.PullDownOpen, c.result != 0);
        EXPECT_EQ(p->keys.MouseXThreshold, 1);
    }
}

TEST_F(MenuTest, NoEnabledItemReturnsWithoutReadingAKey) {
    selected = 2;
    last = 2;
    EXPECT_EQ(Vertical("", {"A", "B", "C"}, "000"), 0);  // an empty script would throw on a read
    EXPECT_EQ(last, 0);
    EXPECT_FALSE(p->ui.PullDownOpen);
}

TEST_F(MenuTest, LastItemWithTheLetterWins) {
    EXPECT_EQ(Vertical("d", {"Dial Phone", "DOS shell", "Memory", "Dateform"}, "1111"), 4);
    EXPECT_EQ(last, 4);
}

TEST_F(MenuTest, LeavingSidewaysToTheBar) {
    for (auto [keys, step] : {std::pair{"{Down}{Left}", -1}, std::pair{"{Down}{Right}", +1}}) {
        SCOPED_TRACE(keys);
        Start(keys);
        items = kFour;
        OpenWindow(*p, 4, 10, 6, 14, kWin, kWin, 1);
        p->ui.BarActive = true;
        selected = 1;
        last = 0;
        EXPECT_EQ(VerticalMenu(*p, items, AllEnabled(4), selected, last, kHigh, kLetter, kOff, 1, true), 0);
        EXPECT_EQ(p->ui.BarStep, step);
        EXPECT_EQ(last, 2);
        EXPECT_TRUE(p->ui.PullDownOpen);
    }
}

TEST_F(MenuTest, VerticalDrawingAndHighlightStyles) {
    // Window at column 10, 14 wide: items centred at 10 + 7 - len/2.
    selected = 1;
    EXPECT_THROW(Vertical("{Down}", kFour, "1011", 1), platform::ScriptEnded);
    EXPECT_EQ(TextAt(*p, 5, 15, 4), "Open");
    EXPECT_EQ(TextAt(*p, 6, 14, 6), "Create");
    EXPECT_EQ(AttrAt(5, 15), kLetter);  // first letter of an enabled item
    for (int c = 11; c <= 22; ++c) EXPECT_EQ(AttrAt(5, c), c == 15 ? kLetter : kWin) << c;  // highlight removed
    for (int c = 14; c < 20; ++c) EXPECT_EQ(AttrAt(6, c), kOff);  // disabled, letter included
    for (int c = 11; c <= 22; ++c) EXPECT_EQ(AttrAt(7, c), kHigh) << c;  // style 1: the whole row
    EXPECT_EQ(AttrAt(7, 10), kWin);
    EXPECT_EQ(AttrAt(7, 23), kWin);

    selected = 3;
    EXPECT_THROW(Vertical("", kFour, "1111", 2), platform::ScriptEnded);
    for (int c = 13; c <= 20; ++c) EXPECT_EQ(AttrAt(7, c), kHigh) << c;  // style 2: text and one cell each side
    EXPECT_EQ(AttrAt(7, 12), kWin);
    EXPECT_EQ(AttrAt(7, 21), kWin);

    selected = 3;
    EXPECT_THROW(Vertical("{Up}", kFour, "1111", 3), platform::ScriptEnded);
    EXPECT_EQ(TextAt(*p, 7, 12, 2), "  ");  // the old pointer is blanked
    EXPECT_EQ(TextAt(*p, 6, 12, 2), "\xCD\x10");
    EXPECT_EQ(AttrAt(6, 14), kLetter);  // no bar in style 3
}

TEST_F(MenuTest, MouseNeedsALargerSidewaysMove) {
    // 8 columns right of the reference point: a Right key at threshold 1, nothing at 10.
    Start("{Mouse 11 49 0}{Enter}");
    items = kFour;
    OpenWindow(*p, 4, 10, 6, 14, kWin, kWin, 1);
    p->ui.BarActive = true;
    selected = 2;
    EXPECT_EQ(VerticalMenu(*p, items, AllEnabled(4), selected, last, kHigh, kLetter, kOff, 1, true), 2);
    EXPECT_EQ(p->keys.MouseXThreshold, 1);
}

TEST_F(MenuTest, BarLayout) {
    EXPECT_THROW(Bar(""), platform::ScriptEnded);
    EXPECT_EQ(TextAt(*p, 2, 6, 7), "Records");  // window column 1 + gap 5
    EXPECT_EQ(TextAt(*p, 2, 13, 5), std::string(5, ' '));
    EXPECT_EQ(TextAt(*p, 2, 18, 12), "Query/Report");
    EXPECT_EQ(TextAt(*p, 2, 35, 9), "Calculate");
    for (int c = 6; c <= 12; ++c) EXPECT_EQ(AttrAt(2, c), kHigh) << c;  // the item's own cells
    EXPECT_EQ(AttrAt(2, 5), kWin);
    EXPECT_EQ(AttrAt(2, 13), kWin);
    EXPECT_EQ(AttrAt(2, 18), kLetter);
    EXPECT_EQ(AttrAt(2, 19), kWin);
    EXPECT_TRUE(p->ui.BarActive);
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
        EXPECT_EQ(p->ui.BarActive, c.result != 0);
        EXPECT_EQ(p->keys.MouseXThreshold, 1);
    }
}

TEST_F(MenuTest, BarMovesWithAnOpenPullDown) {
    struct Case {
        int selected, step;
        const char* mask;
        int result;
    } cases[] = {{2, +1, "11111", 3}, {1, -1, "11111", 5}, {5, +1, "11111", 1}, {3, +1, "11101", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        Start(c.result < 0 ? "{Enter}" : "");
        items = {"Records", "Query/Report", "Calculate", "Formfill", "Misc."};
        OpenWindow(*p, 1, 1, 3, 80, kWin, kWin, 1);
        p->ui.PullDownOpen = true;
        p->ui.BarStep = c.step;
        selected = c.selected;
        int got = MenuBar(*p, items, Mask(c.mask), selected, last, kHigh, kLetter, true, 5, 1);
        EXPECT_EQ(got, c.result < 0 ? 4 : c.result);  // on a disabled item the bar waits for a key
        EXPECT_EQ(p->ui.BarStep, 0);
    }
    // Starting with selected 0 shuts the pull-down and starts from last.
    Start("{Enter}");
    items = {"A", "B", "C"};
    OpenWindow(*p, 1, 1, 3, 80, kWin, kWin, 1);
    p->ui.PullDownOpen = true;
    selected = 0;
    last = 2;
    EXPECT_EQ(MenuBar(*p, items, AllEnabled(3), selected, last, kHigh, kLetter, true, 5, 1), 2);
    EXPECT_FALSE(p->ui.PullDownOpen);
}

}  // namespace
}  // namespace vora
