#include <gtest/gtest.h>

#include "datafile/calc_file.h"
#include "datafile/field_table.h"
#include "datafile/screen_file.h"
#include "designer/design_files.h"
#include "ui/keys.h"

namespace vora {
namespace {

TEST(SafeText, NothingTypedCanBreakTheFileStructure) {
    const struct {
        std::string typed, stored;
    } cases[] = {
        {"Say \"hi\"", "Say 'hi'"},
        {std::string("a\rb\nc\x1A" "d", 7), "a b c d"},
        {std::string("x\0y", 3), "x y"},
        {"\xE9t\xE9 & 100%", "\xE9t\xE9 & 100%"},  // other CP437 text is kept
    };
    for (const auto& c : cases) EXPECT_EQ(SafeText(c.typed), c.stored);
}

TEST(DesignFiles, NamesWithMarksQuotesAndCommasReadBack) {
    FieldTable t;
    const int n = 2;
    for (auto* v : {&t.width, &t.row, &t.column}) v->assign(n + 1, 0);
    for (auto* v : {&t.name, &t.prompt, &t.calculation}) v->assign(n + 1, {});
    t.FieldCount = n;
    t.name = {"He said \"go\"", "@#CITY, STATE:", "ZIP\r\n:"};
    t.width = {0, 12, 5};
    t.row = {2, 3, 4};
    t.column = {10, 1, 1};
    t.prompt = {"", "Town, \"and\" state", ""};
    t.calculation = {std::string("R=1\0", 4), std::string("[ZIP]\0", 6), ""};
    t.MacroCount = 1;
    t.macroKey[1] = key::F1;
    t.macroText[1] = "abc";

    FieldTable back;
    ASSERT_TRUE(ParseScreenFile(ScreenFileText(t), back, LoadPurpose::DataEntry));
    EXPECT_EQ(back.name[0], "He said 'go'");
    EXPECT_EQ(back.name[1], "CITY, STATE:");
    EXPECT_EQ(back.name[2], "ZIP  :");
    EXPECT_EQ(back.prompt[1], "Town, 'and' state");
    EXPECT_EQ(back.TotalList, (std::vector<int>{1}));
    EXPECT_EQ(back.MacroCount, 1);
    EXPECT_EQ(back.macroText[1], "abc");
    // The CalcFile heads a block with the label without its marks, quoted
    // when it holds a comma (the reader takes the header as one item).
    EXPECT_EQ(CalcFileText(t), "VARIABLES:\r\nR=1\r\nEOB\r\n\"CITY, STATE:\"\r\n[ZIP]\r\nEOB\r\n");
}

TEST(DesignFiles, CalculationsReadBackWhateverTheNames) {
    // Fields that share a header key (same name in any case, blanks around
    // it, a comment in it, "VARIABLES:" itself) read one section a block
    // each in turn, so the writer gives them one section together.
    const struct {
        std::vector<std::string> names;  // fields 1..n
        std::vector<std::string> blocks;  // 0..n
    } cases[] = {
        {{"X:", "x:", "Y:"}, {"", std::string("1\0", 2), std::string("2\0", 2), std::string("3\0", 2)}},
        {{"X:", "X:"}, {"", "", std::string("2\0", 2)}},  // the first one empty
        {{" PAD: ", "RATE ## h", "@#SUM$"}, {"", std::string("1\0", 2), std::string("2\0", 2), std::string("3\0", 2)}},
        {{"variables:"}, {"", std::string("F\0", 2)}},
        {{"variables:"}, {std::string("G\0", 2), std::string("F\0", 2)}},
    };
    for (const auto& c : cases) {
        FieldTable t;
        t.FieldCount = static_cast<int>(c.names.size());
        t.name = {""};
        for (const std::string& n : c.names) t.name.push_back(n);
        t.calculation = c.blocks;
        FieldTable back = t;
        for (auto& b : back.calculation) b.clear();
        for (auto& n : back.name) n = std::string(LabelOf(n));  // as the datafile reader holds them
        ParseCalcFile(CalcFileText(t), back);
        EXPECT_EQ(back.calculation, t.calculation) << testing::PrintToString(CalcFileText(t));
    }
}

TEST(CalcBlock, SplitStopsAtTheFirstEmptyLine) {
    EXPECT_EQ(SplitCalcBlock(std::string("A\0B\0\0C\0", 7)), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(JoinCalcBlock({"A", "B"}), std::string("A\0B\0", 4));
    EXPECT_TRUE(SplitCalcBlock("").empty());
}

}  // namespace
}  // namespace vora
