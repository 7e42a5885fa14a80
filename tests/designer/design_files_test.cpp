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
        std::string Typed, Stored;
    } cases[] = {
        {"Say \"hi\"", "Say 'hi'"},
        {std::string("a\rb\nc\x1A" "d", 7), "a b c d"},
        {std::string("x\0y", 3), "x y"},
        {"\xE9t\xE9 & 100%", "\xE9t\xE9 & 100%"},  // other CP437 text is kept
    };
    for (const auto& c : cases) EXPECT_EQ(SafeText(c.Typed), c.Stored);
}

TEST(DesignFiles, NamesWithMarksQuotesAndCommasReadBack) {
    FieldTable t;
    const int n = 2;
    t.Resize(n);
    t.FieldCount = n;
    t.Header = {"He said \"go\"", 2, 10, std::string("R=1\0", 4)};
    FieldDef& city = t.At(1);
    city.Name = "@#CITY, STATE:";
    city.Width = 12;
    city.Row = 3;
    city.Column = 1;
    city.Prompt = "Town, \"and\" state";
    city.Calculation = std::string("[ZIP]\0", 6);
    FieldDef& zip = t.At(2);
    zip.Name = "ZIP\r\n:";
    zip.Width = 5;
    zip.Row = 4;
    zip.Column = 1;
    t.MacroCount = 1;
    t.MacroKey[1] = key::F1;
    t.MacroText[1] = "abc";

    FieldTable back;
    ASSERT_TRUE(ParseScreenFile(ScreenFileText(t), back, LoadPurpose::DataEntry));
    EXPECT_EQ(back.Header.Text, "He said 'go'");
    EXPECT_EQ(back.At(1).Name, "CITY, STATE:");
    EXPECT_EQ(back.At(2).Name, "ZIP  :");
    EXPECT_EQ(back.At(1).Prompt, "Town, 'and' state");
    EXPECT_EQ(back.TotalList, (std::vector<int>{1}));
    EXPECT_EQ(back.MacroCount, 1);
    EXPECT_EQ(back.MacroText[1], "abc");
    // The CalcFile heads a block with the label without its marks, quoted
    // when it holds a comma (the reader takes the header as one item).
    EXPECT_EQ(CalcFileText(t), "VARIABLES:\r\nR=1\r\nEOB\r\n\"CITY, STATE:\"\r\n[ZIP]\r\nEOB\r\n");
}

TEST(DesignFiles, CalculationsReadBackWhateverTheNames) {
    // Fields that share a header key (same name in any case, blanks around
    // it, a comment in it, "VARIABLES:" itself) read one section a block
    // each in turn, so the writer gives them one section together.
    const struct {
        std::vector<std::string> Names;  // fields 1..n
        std::vector<std::string> Blocks;  // 0..n
    } cases[] = {
        {{"X:", "x:", "Y:"}, {"", std::string("1\0", 2), std::string("2\0", 2), std::string("3\0", 2)}},
        {{"X:", "X:"}, {"", "", std::string("2\0", 2)}},  // the first one empty
        {{" PAD: ", "RATE ## h", "@#SUM$"}, {"", std::string("1\0", 2), std::string("2\0", 2), std::string("3\0", 2)}},
        {{"variables:"}, {"", std::string("F\0", 2)}},
        {{"variables:"}, {std::string("G\0", 2), std::string("F\0", 2)}},
    };
    for (const auto& c : cases) {
        FieldTable t;
        t.Resize(static_cast<int>(c.Names.size()));
        t.FieldCount = static_cast<int>(c.Names.size());
        for (int k = 0; k <= t.FieldCount; ++k) t.CalcBlock(k) = c.Blocks[static_cast<size_t>(k)];
        for (int k = 1; k <= t.FieldCount; ++k) t.At(k).Name = c.Names[static_cast<size_t>(k) - 1];
        FieldTable back = t;
        back.Header.Calculation.clear();
        for (FieldDef& f : back.Fields()) {
            f.Calculation.clear();
            f.Name = std::string(LabelOf(f.Name));  // as the datafile reader holds them
        }
        ParseCalcFile(CalcFileText(t), back);
        for (int k = 0; k <= t.FieldCount; ++k)
            EXPECT_EQ(back.CalcBlock(k), t.CalcBlock(k)) << k << testing::PrintToString(CalcFileText(t));
    }
}

TEST(CalcBlock, SplitStopsAtTheFirstEmptyLine) {
    EXPECT_EQ(SplitCalcBlock(std::string("A\0B\0\0C\0", 7)), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(JoinCalcBlock({"A", "B"}), std::string("A\0B\0", 4));
    EXPECT_TRUE(SplitCalcBlock("").empty());
}

}  // namespace
}  // namespace vora
