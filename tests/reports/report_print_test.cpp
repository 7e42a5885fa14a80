#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace vora
