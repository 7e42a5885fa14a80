#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "calc/money.h"
#include "calc/number_text.h"
#include "dates/dates.h"
#include "reports/report_lines.h"

namespace vora {
namespace {

using namespace std::string_literals;

// A record's lines written straight from the record are the report line
// cut at the breaks: generated records (short ones, blank ones, blanks and
// NULs at the ends), columns in any order and past the record's end,
// separators, margins and page widths, against AppendPrintedLine of the
// ReportLine, appended after what the output holds.
TEST(PrintedReportLineTest, GeneratedRecordsPrintAsTheirReportLineCut) {
    std::mt19937 gen(4);
    const std::vector<std::string> separators = {" ", "", "|", " | ", "  "};
    const std::string letters = "AB  Z9.\0"s;
    for (int n = 0; n < 3000; ++n) {
        ProducedReport r;
        r.Separator = separators[gen() % separators.size()];
        for (int k = static_cast<int>(gen() % 14); k > 0; --k)
            r.Columns.push_back({1, static_cast<int>(gen() % 90), static_cast<int>(gen() % 34)});
        const std::string margin(gen() % 7, ' ');
        const std::vector<size_t> breaks = LineBreaks(r, static_cast<int>(8 + gen() % 100));
        const PrintedReportLine printed(r, breaks, margin);
        for (int m = 0; m < 4; ++m) {
            std::string record(gen() % 3 == 0 ? 120 : gen() % 100, ' ');
            if (gen() % 5 != 0)
                for (char& c : record) c = letters[gen() % letters.size()];
            std::string want = "kept";
            AppendPrintedLine(want, ReportLine(r, record), breaks, margin);
            std::string got = "kept";
            printed.Append(got, record);
            ASSERT_EQ(got, want) << n << " " << m;
        }
    }
}

// Lines cut at each break after the margin; only the last loses its
// trailing blanks, down to nothing.
TEST(PrintedReportLineTest, LinesAfterTheMarginEndInCrLf) {
    ProducedReport r;
    r.Columns = {{1, 0, 4}, {2, 4, 4}, {3, 8, 4}};
    const struct {
        std::vector<size_t> Breaks;
        std::string Margin, Record, Want;
    } cases[] = {
        {{}, "", "AB  CD  EF  ", "AB   CD   EF\r\n"},
        {{5}, "  ", "AB  CD  EF  ", "  AB   \r\n  CD   EF\r\n"},
        {{5, 10}, "", "AB  CD      ", "AB   \r\nCD   \r\n\r\n"},
        {{5}, " ", "", "      \r\n \r\n"},  // no record at all: blanks
    };
    for (const auto& c : cases) {
        std::string want;
        AppendPrintedLine(want, ReportLine(r, c.Record), c.Breaks, c.Margin);
        EXPECT_EQ(want, c.Want) << c.Record;
        std::string got;
        PrintedReportLine(r, c.Breaks, c.Margin).Append(got, c.Record);
        EXPECT_EQ(got, c.Want) << c.Record;
    }
}

uint64_t Bits(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// A total field's value is what NumericValue reads, to the bit: money as
// written and as typed, dates in every date form, results in the exponent
// form, long runs of digits, and generated text of the characters a number
// is read from.
TEST(TotalValueTest, ReadsAsNumericValueDoes) {
    std::mt19937_64 gen(32);
    std::vector<std::string> texts = {
        // signs, points and blanks
        "", " ", "-", "+", ".", "-.", "-0", "-0.00", "  -12.50  ", "1..5", "1.2.3", "5.", ".5", "- 5", "+-5", "1 000",
        // "$" and "," passed over
        "$5", " $ 5", "-$1,234.56", "$-12", "1,000,000", "5,", "-.,5",
        // exponents, and more digits than a word holds
        "1E5", "1e", "2.5E-3", "7E+400", "12345678901234567890", "0000000000000000000001", "1234567890123456789.5",
        "9999999999999999999",
        // NULs and letters
        "\0\0 12"s, "12\0"s, "abc"};
    std::uniform_real_distribution<double> unit(0, 1);
    for (int n = 0; n < 4000; ++n) {
        const double magnitude = std::pow(10.0, unit(gen) * 24 - 6);
        const long double value = (gen() % 2 ? -1 : 1) * magnitude * unit(gen);
        texts.push_back(FormatMoney(value, static_cast<int>(1 + gen() % 16)));
        texts.push_back(NumberToText(value));
        std::string typed = "$" + std::to_string(gen() % 10000000);
        if (typed.size() > 4) typed.insert(typed.size() - 3, ",");
        texts.push_back((gen() % 2 ? "-" : "") + typed + (gen() % 2 ? ".05" : ""));
        std::string digits(1 + gen() % 26, '0');
        for (char& c : digits) c = static_cast<char>('0' + gen() % 10);
        digits.insert(gen() % digits.size(), ".");
        texts.push_back(std::string(gen() % 4, ' ') + digits + std::string(gen() % 4, ' '));
        const std::string chars = " +-0123456789.,$Ee/\0a"s;
        std::string random(gen() % 14, ' ');
        for (char& c : random) c = chars[gen() % chars.size()];
        texts.push_back(random);
    }
    for (const char* form :
         {"MM/DD/YYYY", "DD/MM/YYYY", "YYYY/MM/DD", "MM-DD-YY", "DD-MM-YYYY", "YYYY-MM-DD", "YY/MM/DD"})
        for (int day = 1; day < 800000; day += 977) texts.push_back(FormatDayNumber(day, form));
    for (const std::string& text : texts)
        ASSERT_EQ(Bits(TotalValue(text)), Bits(static_cast<double>(NumericValue(text)))) << "\"" << text << "\"";
}

}  // namespace
}  // namespace vora
