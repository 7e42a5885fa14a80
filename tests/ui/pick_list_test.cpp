#include "ui/pick_list.h"

#include "headless_fixture.h"
#include "support/widget_keys.h"

namespace vora {
namespace {

constexpr uint8_t WinAttr = 0x1E, High = 0x70;

struct PickListTest : testing::Headless {
    std::vector<std::string> Items;
    // A list window at row 3, column 20, with `rows` interior rows, 20 wide.
    PickResult Pick(const std::string& script, int count, int start, int rows = 10) {
        Start(script);
        Items.clear();
        for (int i = 1; i <= count; ++i) Items.push_back("Item " + std::to_string(i));
        OpenWindow(*P, 3, 20, rows + 2, 20, WinAttr, WinAttr, 1);
        return PickList(*P, Items, start, High);
    }
    // The same list driven key by key, left waiting for the next key.
    void Show(const std::string& keys, int count, int start) {
        Start("");
        Items.clear();
        for (int i = 1; i <= count; ++i) Items.push_back("Item " + std::to_string(i));
        OpenWindow(*P, 3, 20, 12, 20, WinAttr, WinAttr, 1);
        PickListWidget list(Items, start, High);
        EXPECT_EQ(testing::DriveWidget(*P, list, keys), std::nullopt) << keys;
    }
    std::string Row(int r) const { return TextAt(*P, 3 + r, 22, 8); }
    int HighlightedRow() const {
        int found = 0;
        for (int r = 1; r <= 10; ++r)
            if (AttrAt(3 + r, 21) == High) found = found ? -1 : r;
        return found;
    }
};

using End = decltype(PickResult::End);
PickResult Chosen(int item) { return {End::Chosen, item}; }
const PickResult Cancelled{End::Cancelled, 0};

// Needs at most 8 characters, or the unsigned subtraction wraps round to a huge count.
std::string Padded(const std::string& s) { return s + std::string(8 - s.size(), ' '); }

TEST_F(PickListTest, Results) {
    struct Case {
        const char* Keys;
        int Count, Start;
        PickResult Result;
    } cases[] = {
        {"{Enter}", 30, 1, Chosen(1)},
        {"{Esc}", 30, 5, Cancelled},
        {"{F10}", 30, 7, {End::Add, 0}},
        {"{Ins}", 30, 7, {End::Insert, 7}},
        {"{Del}", 30, 7, {End::Delete, 7}},
        {"{End}{Enter}", 1200, 1, Chosen(1200)},  // items past 999 are items like any other
        {"{End}{Ins}", 1200, 1, {End::Insert, 1200}},
        {"{Enter}", 30, 0, Chosen(1)},  // start out of range
        {"{Enter}", 30, 31, Chosen(1)},
        {"{Down}{Down}{Up}{Enter}", 30, 1, Chosen(2)},
        {"{Up}{Enter}", 30, 1, Chosen(1)},
        {"{Down}{Enter}", 30, 30, Chosen(30)},
        {"{PgDn}{Enter}", 30, 1, Chosen(10)},           // to the bottom row
        {"{PgDn}{PgDn}{Enter}", 30, 1, Chosen(20)},     // then a page further
        {"{PgDn}{PgDn}{PgDn}{PgDn}{Enter}", 30, 1, Chosen(30)},
        {"{PgDn}{PgUp}{Enter}", 30, 1, Chosen(1)},      // back to the top row
        {"{PgUp}{Enter}", 30, 25, Chosen(15)},          // a page back from the top row
        {"{PgUp}{Enter}", 30, 5, Chosen(1)},            // not below 1
        {"{End}{Enter}", 30, 1, Chosen(30)},
        {"{End}{Home}{Enter}", 30, 1, Chosen(1)},
        {"{PgDn}{Enter}", 5, 1, Chosen(5)},             // a short list
        {"{End}{Up}{Enter}", 5, 1, Chosen(4)},
        {"x{F1}{Left}{Enter}", 30, 3, Chosen(3)},       // other keys go on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Keys) + " from " + std::to_string(c.Start));
        EXPECT_EQ(Pick(c.Keys, c.Count, c.Start), c.Result);
        EXPECT_EQ(P->Keys.MouseXThreshold, 1);
    }
}

TEST_F(PickListTest, StartNearTheEndThenEnd) {
    Show("", 30, 25);
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(Row(r), Padded("Item " + std::to_string(24 + r)));
    for (int r = 7; r <= 10; ++r) EXPECT_EQ(Row(r), std::string(8, ' '));
    EXPECT_EQ(HighlightedRow(), 1);
    for (int c = 21; c <= 38; ++c) EXPECT_EQ(AttrAt(4, c), High) << c;  // across the interior
    EXPECT_EQ(AttrAt(4, 20), WinAttr);
    EXPECT_EQ(AttrAt(4, 39), WinAttr);

    Show("{End}", 30, 25);
    for (int r = 1; r <= 10; ++r) EXPECT_EQ(Row(r), Padded("Item " + std::to_string(20 + r)));
    EXPECT_EQ(HighlightedRow(), 10);
}

TEST_F(PickListTest, ScrollingKeepsRowsInStep) {
    // Down past the bottom scrolls; Up past the top scrolls back.
    Show("{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}", 30, 1);
    for (int r = 1; r <= 10; ++r) EXPECT_EQ(Row(r), Padded("Item " + std::to_string(r + 2)));
    EXPECT_EQ(HighlightedRow(), 10);

    Show("{PgDn}{PgDn}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}", 30, 1);
    for (int r = 1; r <= 10; ++r) EXPECT_EQ(Row(r), Padded("Item " + std::to_string(r + 8)));
    EXPECT_EQ(HighlightedRow(), 1);

    // PgDn near the end shows what remains, the highlight on the last item.
    Show("{PgDn}{PgDn}{PgDn}", 25, 1);
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(Row(r), Padded("Item " + std::to_string(r + 20)));
    EXPECT_EQ(Row(6), std::string(8, ' '));
    EXPECT_EQ(HighlightedRow(), 5);
}

TEST_F(PickListTest, LongTextsStayInsideAndEmptyListsAreSafe) {
    Start("{Enter}");
    Items = {std::string(40, 'W')};
    OpenWindow(*P, 3, 20, 4, 20, WinAttr, WinAttr, 1);
    EXPECT_EQ(PickList(*P, Items, 1, High), Chosen(1));
    EXPECT_EQ(CharAt(4, 39), '\xB3');  // the right frame is untouched
    EXPECT_EQ(TextAt(*P, 4, 22, 17), std::string(17, 'W'));

    for (auto [keys, result] : {std::pair{"{Down}{End}{PgDn}{Enter}", Cancelled},
                               std::pair{"{Ins}", PickResult{End::Insert, 0}}}) {
        EXPECT_EQ(Pick(keys, 0, 1), result);
    }
}

TEST_F(PickListTest, TwoHundredItemsPageThrough) {
    EXPECT_EQ(Pick("{End}{PgUp}{PgUp}{Enter}", 250, 1), Chosen(241 - 10));
    EXPECT_EQ(Pick("{End}{Down}{Enter}", 250, 1), Chosen(250));
}

}  // namespace
}  // namespace vora
