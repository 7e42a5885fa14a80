#include <gtest/gtest.h>

#include "calc/calculate_fields.h"
#include "calc/eval_expr.h"
#include "calc/money.h"
#include "calc_fixture.h"

namespace vora {
namespace {

using testing::CalcProgram;

struct CalculateFieldsTest : CalcProgram {};

TEST_F(CalculateFieldsTest, UsesFieldValuesAsNumbers) {
    Build({{"PRICE", 10, "$1,234.50"},
           {"QTY", 4, "2"},
           {"TOTAL", 10, "", "[PRICE]*[QTY]"},
           {"NAME", 6, "ABC"},
           {"SUM", 5, "", "[NAME]+[QTY]"},  // text reads as 0
           {"SHORT", 3, "", "1/3"},         // cut to the width
           {"BIG", 12, "", "1E18+[QTY]"}});  // an exponent form stays as it stands
    CalculateFields(*P, 0);
    EXPECT_EQ(Value(3), " 2469     ");
    EXPECT_EQ(Value(5), " 2   ");
    EXPECT_EQ(Value(6), " .3");
    EXPECT_EQ(Value(7), " 1E+18+2    ");
}

TEST_F(CalculateFieldsTest, FormatsMoneyFields) {
    Build({{"PRICE", 8, "1234.5"}, {"TOTAL$", 10, "", "[PRICE]"}, {"TAX$", 4, "", "[PRICE]/1000"}});
    CalculateFields(*P, 0);
    EXPECT_EQ(Value(2), "   1234.50");
    EXPECT_EQ(Value(3), " 1.2");
}

TEST_F(CalculateFieldsTest, VariablesCarryFromLineToLineAndBlockToField) {
    // (Names hold no "E" or "M": those are operators.)
    Build({{"A", 6, "4"}, {"B", 6, "", "X!=[A]*2\n[X!]+[R!]"}, {"C", 6, "", "[X!]*2"}}, "R!=0.5");
    CalculateFields(*P, 0);
    EXPECT_EQ(Value(2), " 8.5  ");
    EXPECT_EQ(Value(3), " 16   ");  // X! set by field B's line
    // Each run starts with no variables: C alone sees only the global block.
    CalculateFields(*P, 3);
    EXPECT_EQ(Value(3), " 0    ");  // "[X!]" is left as text, which reads as 0
    EXPECT_EQ(P->Calc.Variables.size(), 1u);
}

TEST_F(CalculateFieldsTest, CalculatesOnlyTheAskedField) {
    Build({{"A", 4, "1"}, {"B", 4, "old", "[A]+1"}, {"C", 4, "old", "[A]+2"}});
    CalculateFields(*P, 3);
    EXPECT_EQ(Value(2), "old ");
    EXPECT_EQ(Value(3), " 3  ");
}

TEST_F(CalculateFieldsTest, HandlesDates) {
    Build({{"START", 10, "1/5/90", "DATE"},
           {"DUE", 10, "", "DATE\n[START]+30"},
           {"DAYS", 6, "", "[DUE]-[START]"},
           {"TODAY", 10, "", "$DATE"},
           {"SHORT", 8, "", "$DATE"},
           {"EMPTY", 10, "", "DATE"},
           {"CONST", 5, "", "$N/A"},
           {"NONE", 10, "", "DATE\n[EMPTY]"}});  // a blank date is no day number
    CalculateFields(*P, 0);
    EXPECT_EQ(Value(1), "01/05/1990");  // a date field is normalised
    EXPECT_EQ(Value(2), "02/04/1990");
    EXPECT_EQ(Value(3), " 30   ");
    EXPECT_EQ(Value(4), "03/14/1991");
    EXPECT_EQ(Value(5), "03/14/91");
    EXPECT_EQ(Value(6), "          ");  // a blank date stays blank
    EXPECT_EQ(Value(7), "N/A  ");
    EXPECT_EQ(Value(8), "          ");
}

TEST_F(CalculateFieldsTest, WritesDatesInTheDateFormatForTheWidth) {
    Build({{"START", 8, "31-12-88", "DATE"}, {"NEXT", 10, "", "DATE\n[START]+1"}});
    P->Settings.DateForm = "DD-MM-YYYY";
    CalculateFields(*P, 0);
    EXPECT_EQ(Value(1), "31-12-88");
    EXPECT_EQ(Value(2), "01-01-1989");
}

TEST_F(CalculateFieldsTest, ValuesThatLookLikeReferencesAreNotReplacedAgain) {
    // Each value names the next field four times: replacing again would
    // multiply the text by four per field.
    std::vector<testing::CalcField> fields;
    for (int i = 1; i <= 60; ++i) {
        const std::string next = "[F" + std::to_string(i + 1) + "]";
        fields.push_back({"F" + std::to_string(i), 20, next + next + next + next});
    }
    fields.push_back({"OUT", 30, "", "[F1]\nA!=[F2][F2]\nB!=[A!][A!]\n[B!][B!]"});
    Build(fields);
    CalculateFields(*P, 61);
    std::string f3 = "[F3][F3][F3][F3]";
    EXPECT_EQ(P->Calc.Variables[0].Value, f3 + f3);  // [F2] twice, each four [F3]
    EXPECT_EQ(P->Calc.Variables[1].Value, f3 + f3 + f3 + f3);
    EXPECT_EQ(Value(61), (f3 + f3).substr(0, 30));

    // A line that doubles a variable, repeated, stops at a bounded length.
    std::string doubling = "A!=1";
    for (int i = 0; i < 64; ++i) doubling += "\nA!=[A!][A!]";
    Build({{"OUT", 10, "kept", doubling}});
    EXPECT_THROW(CalculateFields(*P, 1), CalcError);
    EXPECT_EQ(Value(1), "kept      ");
}

TEST_F(CalculateFieldsTest, AnImpossibleCalculationKeepsTheValue) {
    Build({{"A", 6, "-8"}, {"B", 6, "kept", "[A]^0.5"}});
    EXPECT_THROW(CalculateFields(*P, 0), CalcError);
    EXPECT_EQ(Value(2), "kept  ");
}

TEST(FormatMoney, FitsTheFieldWidth) {
    struct Case {
        long double Value;
        int Width;
        const char* Text;
    } cases[] = {
        {1234.5L, 10, "   1234.50"}, {-1234.5L, 10, "  -1234.50"}, {0.5L, 6, "  0.50"},
        {0, 5, " 0.00"},             {0.125L, 6, "  0.13"},        {-0.001L, 6, "  0.00"},
        {9999999.99L, 10, "9999999.99"}, {9999999.996L, 10, "**********"}, {-999999.999L, 10, "**********"},
        {1.234L, 4, " 1.2"},         {12.5L, 4, " 13"},            {1234, 4, "1234"},
        {12345, 4, "****"},          {-1.5L, 4, "-1.5"},           {0.5L, 3, " .5"},
        {0.555L, 3, " .6"},          {5, 1, "5"},                  {1e30L, 6, "******"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatMoney(c.Value, c.Width), c.Text) << static_cast<double>(c.Value) << " in " << c.Width;
}

TEST(FormatMoney, ReformatsTypedValues) {
    EXPECT_EQ(ReformatMoneyValue("$1,234.5  "), "   1234.50");
    EXPECT_EQ(ReformatMoneyValue("          "), "      0.00");
    EXPECT_EQ(ReformatMoneyValue("1234567890"), "1234567890");  // too large: kept as typed
    EXPECT_EQ(ReformatMoneyValue("1.5 "), " 1.5");
}

}  // namespace
}  // namespace vora
