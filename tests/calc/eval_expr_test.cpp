#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "calc/eval_expr.h"
#include "calc/number_text.h"

namespace vora {
namespace {

std::string Eval(std::string text) {
    CalcState calc;
    return EvalExpr(calc, text);
}

TEST(Evaluator, WorksInExtendedPrecision) {
    // The results' 18 digits depend on the x87 format's 64-bit mantissa.
    EXPECT_EQ(std::numeric_limits<long double>::digits, 64);
}

TEST(Evaluator, ComputesExpressions) {
    struct Case {
        const char* Expression;
        const char* Result;
    } cases[] = {
        {"2+3*4", " 14"},
        {"(2+3)*4", " 20"},
        {"2^3^2", " 64"},  // left to right
        {"7\\2", " 3"},
        {"-7\\2", "-3"},
        {"7.6\\2", " 4"},  // 7.6 is rounded to 8 first
        {"2.5\\1", " 2"},  // halves to the even neighbour
        {"7.5M2", " 1.5"},
        {"-7M3", "-1"},
        {"7m0", " 0"},
        {"1/3", " .333333333333333333"},
        {"2/3", " .666666666666666667"},
        {"10/0", " 0"},
        {"10\\0", " 0"},
        {"3<5", " 1"},
        {"5<3", " 0"},
        {"5>3", " 1"},
        {"5=5.0", " 1"},
        {"=5+1", " 1"},  // "=" first is part of the operand "=5", which reads 0
        {"1.5E3+1", " 1501"},
        {"1.5e3", " 1500"},
        {"2E-3", " .002"},
        {"-2^2", " 4"},  // the sign belongs to the number
        {"3*-2", "-6"},
        {"3--2", " 5"},
        {"3<-2", " 0"},   // a sign after a comparison stays with its number
        {"0-5<1", " 1"},  // so does a negative result
        {"2*(3-5)", "-4"},
        {"((1+2)*(3+4))", " 21"},
        {"1-2-3", "-4"},
        {"8/2/2", " 2"},
        {"5", "5"},  // no operator: the text is the result
        {" 5", " 5"},
        {"", ""},
        {"ABC", "ABC"},
        {"HELLO", " 0"},  // its "E" is an operator; the rest is no number
        {" =7", "7"},     // nothing before "=": the right operand is the result
        {"2+( =7)*3", "7"},
        {"2 * -3", "-6"},   // blanks, as typed into the calculator
        {"(1+2", " 3"},     // a "(" never closed closes at the end
        {"1+2)*3", " 9"},   // a ")" without "(" closes a group from the start
        {")", ""},
        {"()", ""},
        {"1E18", " 1E+18"},
        {"1E17*10", " 1E+18"},
        {"1E18+1", " 1E+18+1"},  // a result in exponent form ends the rewriting
        {"1.5E20", " 1.5E+20"},
        {"-1.5E20", "-1.5E+20"},
        {"-8^-1", "-.125"},
        {"1E4000*1E4000", " 1E+4000*1E4000"},
        // What is left of an operator whose operand was blank reads as 0,
        // and a sign keeps its number across a group's leading blank.
        {"*2", " 0"},
        {"/2", " 0"},
        {"<2", " 0"},
        {"+0", " 0"},
        {"+", " 0"},
        {"-", " 0"},
        {"--3", " 3"},
        {"-(2+3)", "-5"},
        {"- 5", "-5"},
        {"+ 5", " 5"},
        {"3*-(2+3)", "-15"},
        {"-(2+3)*2", "-10"},
        {"(2+3)-(1+1)", " 3"},
        {"-(-5)", " 5"},
        {"+(1/2)", " .5"},
        {"-0", " 0"},
        {"+44 20 7946", "+44 20 7946"},  // not a number: the text is the result
        {"-ABC", "-ABC"},
        {"=5", " 0"},  // "=" first is part of the operand, which reads 0
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.Expression), c.Result) << c.Expression;
}

TEST(Evaluator, ConsumesTheExpression) {
    CalcState calc;
    std::string text = "1+1";
    EXPECT_EQ(EvalExpr(calc, text), " 2");
    EXPECT_EQ(text, "");
    EXPECT_EQ(calc.LastResult, 2);
}

TEST(Evaluator, AssignsVariablesTheLastResult) {
    CalcState calc;
    std::string line = "X!=3*2";
    EXPECT_EQ(EvalExpr(calc, line), " 6");
    ASSERT_EQ(calc.Variables.size(), 1u);
    EXPECT_EQ(calc.Variables[0].Name, "X!");
    EXPECT_EQ(calc.Variables[0].Value, "6");

    // X!=5 computes nothing: its text is the last result, still 6.
    line = "X!=5";
    EXPECT_EQ(EvalExpr(calc, line), " 6");
    EXPECT_EQ(calc.Variables[0].Value, "5");
    line = "Y!=0-5";  // a negative value is assigned too
    EvalExpr(calc, line);
    ASSERT_EQ(calc.Variables.size(), 2u);
    EXPECT_EQ(calc.Variables[1].Value, "-5");
    line = "Z!=1,234";
    EvalExpr(calc, line);
    EXPECT_EQ(calc.Variables[2].Value, "1234");

    // A 65th name is ignored.
    for (int i = calc.Variables.size(); i < 70; ++i) {
        line = "V" + std::to_string(i) + "!=1";
        EvalExpr(calc, line);
    }
    EXPECT_EQ(calc.Variables.size(), 64u);
}

TEST(Evaluator, RefusesImpossibleResults) {
    for (const char* bad : {"-8^.5", "(-8)^(1/3)", "2+-2^1.5", "10^5000", "0^-1"}) {
        CalcState calc;
        std::string text = bad;
        EXPECT_THROW(EvalExpr(calc, text), CalcError) << bad;
    }
    EXPECT_EQ(Eval("-8^2"), " 64");
    EXPECT_EQ(Eval("9^9^9"), " 1.96627050475552914E+77");
}

TEST(Evaluator, StaysLinearOnHugeOddTexts) {
    const std::string deep = std::string(20000, '(') + "1+1" + std::string(20000, ')');
    EXPECT_EQ(Eval(deep), " 2");
    std::string sums;
    for (int i = 0; i < 20000; ++i) sums += "1/8+";
    sums += "0";
    EXPECT_EQ(Eval(sums), " 2500");
    EXPECT_EQ(Eval(std::string(50000, '-') + "1"), " 1");  // an even number of signs
    EXPECT_EQ(Eval(std::string(50000, ')')), "");
    EXPECT_EQ(Eval(std::string(50000, '(')), "");
    EXPECT_FALSE(Eval(std::string(20000, '*') + "1").empty());
    EXPECT_EQ(Eval(std::string(50000, 'E')), " 0");
}

TEST(NumberToText, WritesEighteenDigits) {
    struct Case {
        long double Value;
        const char* Text;
    } cases[] = {
        {0, " 0"},
        {-0.0L, " 0"},
        {0.5L, " .5"},
        {-0.5L, "-.5"},
        {2, " 2"},
        {-1234.5L, "-1234.5"},
        {1e18L, " 1E+18"},
        {1.5e20L, " 1.5E+20"},
        {1e-19L, " 0"},  // beyond the 18th decimal place
        {-1e-19L, " 0"},
        {1e-18L, " .000000000000000001"},
        {1.23456789e-15L, " .000000000000001235"},
        {123456789012345678.0L, " 123456789012345678"},
        {123456789012345678.75L, " 123456789012345679"},  // rounded at the 18th digit
        {999999999999999999.9L, " 1E+18"},
        {1234567890123456789.0L, " 1.23456789012345679E+18"},
        {12345678901.123456789L, " 12345678901.1234568"},
        {1.0L / 3, " .333333333333333333"},
        {2.0L / 3, " .666666666666666667"},
        {1.0L / 7, " .142857142857142857"},
        {0.1L + 0.2L, " .3"},
        {100, " 100"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberToText(c.Value), c.Text) << static_cast<double>(c.Value);
}

// A whole number below 10^15 is written straight from its digits: on
// generated whole numbers and their neighbours, and every power of ten and of
// two near the bound, it is the text worked out from the printed digits.
TEST(NumberToText, WholeNumbersAsTheirPrintedDigitsGive) {
    std::vector<long double> values = {0, -0.0L, 999999999999999.0L, 1e15L, 1e15L - 0.5L, 1e15L + 1, -1e15L};
    for (long double ten = 1; ten <= 1e16L; ten *= 10) values.insert(values.end(), {ten, ten - 1, -ten, ten + 0.5L});
    for (long double two = 1; two <= 0x1p52L; two *= 2) values.insert(values.end(), {two, -two, two + 1});
    std::mt19937_64 rng(15);
    for (int i = 0; i < 20000; ++i) {
        const long double whole =
            static_cast<long double>(static_cast<long long>(rng() % 2000000000000000ULL) - 1000000000000000LL) /
            (i % 3 == 0 ? 1 : 1 << (i % 20));
        values.insert(values.end(), {whole, whole + 0.25L, std::nextafter(whole, 0.0L)});
    }
    for (const long double v : values) ASSERT_EQ(NumberToText(v), NumberToTextInFull(v)) << static_cast<double>(v);
}

TEST(ReadLeadingNumber, ReadsWhatFormsANumber) {
    struct Case {
        const char* Text;
        long double Value;
    } cases[] = {
        {"  12.5abc", 12.5L}, {"-3", -3}, {"+4", 4}, {".5", 0.5L}, {"1E3", 1000}, {"1e+2x", 100},
        {"2E", 2},            {"3E-", 3}, {"", 0},   {"-", 0},     {".", 0},      {"A1", 0},
        {"1,234", 1},         {"1 2", 1}, {"E5", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadLeadingNumber(c.Text), c.Value) << c.Text;
    EXPECT_EQ(NumericValue(" $1,234.50"), 1234.5L);
}

}  // namespace
}  // namespace vora
