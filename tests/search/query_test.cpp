#include <string>
#include <vector>

#include "search/query.h"
#include "search_fixture.h"

namespace vora::testing {
namespace {

// NAME 8, CITY 6, AMOUNT 5, NOTE 6, SINCE 10 (a date field).
const std::vector<FieldDef> Layout = {
    {"NAME:", 8, ""}, {"CITY:", 6, ""}, {"AMOUNT:", 5, ""}, {"NOTE:", 6, ""}, {"SINCE:", 10, std::string("DATE\0", 5)},
};

const std::vector<std::vector<std::string>> Records = {
    {"SMITH", "BOSTON", "  150", "BYRON", "01/05/1990"},      // 1
    {"Smithers", "LONDON", "   99", "RONALD", "12/31/1988"},  // 2
    {"JONES", "PARIS", "  200", "AARON", "03/14/1991"},       // 3
    {"smith", "ROME", "  100", "XX", "01/01/1990"},           // 4
    {"ABC", "OSLO", "abc", "", ""},                           // 5
    {"AXC", "RIGA", "1e2", "", "02/29/1900"},                 // 6
    {"", "BERN", "    0", "", ""},                            // 7
    {">5X", "BONN", "   -5", "", ""},                         // 8
    {"A?D", "LIMA", "    7", "", ""},                         // 9: a "?" stored in the data
    {"XYZZY", "BYRONS", "  100", "", "1/5/90"},               // 10
};

struct Case {
    std::vector<std::string> Params;  // NAME, CITY, AMOUNT, NOTE, SINCE
    std::vector<int> Expected;
};

class MatchTable : public QueryTest {
protected:
    std::vector<int> Matching(const std::vector<std::string>& params) {
        SetFields(*P, Layout);
        Query(params);
        std::vector<int> found;
        for (size_t i = 0; i < Records.size(); ++i)
            if (MatchRecord(*P, Record(*P, Records[i]))) found.push_back(static_cast<int>(i) + 1);
        return found;
    }
};

const std::vector<int> All = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

TEST_F(MatchTable, QueriesSelectTheExpectedRecords) {
    const std::vector<Case> cases = {
        {{}, All},
        {{";"}, All},                                // no clause at all selects everything
        {{"SMITH"}, {1, 2, 4}},                       // prefix, any case
        {{"!SMITH"}, {1}},                            // exact case
        {{"!smith"}, {4}},
        {{"SMITH;JONES"}, {1, 2, 3, 4}},              // alternatives
        {{";;JONES;"}, {3}},                          // empty pieces are skipped
        {{">M"}, {1, 2, 4, 10}},                      // first letter after M
        {{"A;>M"}, {1, 2, 4, 10}},                    // A passes the first clause, then fails >M
        {{"A?C"}, {5, 6}},                            // wildcard column
        {{"??C"}, {5, 6}},
        {{"AQD"}, {9}},                               // the stored "?" matches any character
        {{"="}, {7}},                                 // blank field
        {{"\\="}, {1, 2, 3, 4, 5, 6, 8, 9, 10}},      // non-blank field
        {{"=>5"}, {8}},                               // "=" makes the rest literal
        {{"", "", "#100"}, {4, 6, 10}},               // numeric, 1e2 included
        {{"", "", ">#100;<#200"}, {1}},               // range: both comparisons hold
        {{"", "", "\\#100"}, {1, 2, 3, 5, 7, 8, 9}},
        {{"", "", "<#0"}, {8}},
        {{"", "", "", "~RON"}, {1, 2, 3}},            // anywhere in the field
        {{"", "~RON"}, {10}},
        {{"", "|RON"}, {1, 2, 3, 10}},                // anywhere from this field to the end
        {{"", "|ron"}, {1, 2, 3, 10}},
        {{"SMITH", "BOSTON"}, {1}},                   // conditions on two fields
        {{"SMITH", "L"}, {2}},
        {{"SMITH;JONES", "\\=", ">#100"}, {1, 3}},
        {{"", "", "", "", "<01/01/1990"}, {2, 6}},  // dates by day number; 29 February 1900 counts
        {{"", "", "", "", ">12/31/1989;<1/1/1991"}, {1, 4, 10}},
        {{"", "", "", "", "1/5/90"}, {1, 10}},
        {{"", "", "", "", "\\1/5/90"}, {2, 3, 4, 5, 6, 7, 8, 9}},
        {{"SMITH", "", "", "", "<1/1/1991"}, {1, 2, 4}},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const auto& s : c.Params) label += "[" + s + "]";
        EXPECT_EQ(Matching(c.Params), c.Expected) << label;
    }
}

// "~" and "|" over long slices, where the text is looked for a piece at a
// time: a match across two pieces or at the very end, case, exact clauses,
// a stored "?" (it takes the clause character at its own position in the
// slice, so only within the first clause-length characters), a long clause.
TEST_F(QueryTest, ContainsFindsTextAnywhereInALongSlice) {
    SetFields(*P, {{"A:", 10, ""}, {"B:", 1200, ""}});
    auto with = [](size_t at, std::string text) {
        std::string b(1200, '.');
        b.replace(at, text.size(), text);
        return b;
    };
    const std::string longText(300, 'k');
    struct Row {
        std::string Param, B;
        bool Match;
    } rows[] = {
        {"|ZEBRA", with(1195, "zebra"), true},   // the last characters of the record
        {"|ZEBRA", with(1196, "zebr"), false},
        {"~ZEBRA", with(510, "ZeBrA"), true},    // across the first two pieces
        {"~ZEBRA", with(1019, "zebra"), true},   // across the next two
        {"~ZEBRA", with(510, "ZEBR-A"), false},
        {"!~zebra", with(700, "zebra"), true},
        {"!~zebra", with(700, "ZEBRA"), false},
        {"~AB", "?B", true},                     // "?" at 0 is read as the clause's "A"
        {"~AB", "A?", true},                     // "?" at 1 is read as "B"
        {"~AB", "X?B", false},                   // "?" at 1 is read as "B": XBB
        {"~AB", "XA?", false},                   // past the clause length a "?" is itself
        {"~" + longText, with(400, longText), true},
        {"~" + longText, with(400, longText.substr(1)), false},
    };
    for (const Row& r : rows) {
        Query({"", r.Param});
        EXPECT_EQ(MatchRecord(*P, Record(*P, {"", r.B})), r.Match) << r.Param << " in " << r.B.substr(0, 20);
    }
}

TEST_F(QueryTest, DatesCompareByDayNumberInAnyFormat) {
    // In DD-MM-YYYY the texts sort differently from the dates they stand for.
    SetFields(*P, {{"SINCE:", 10, std::string("DATE\0", 5)}});
    P->Settings.DateForm = "DD-MM-YYYY";
    Query({"<01-01-1990"});
    EXPECT_EQ(P->Search.Clauses[0].Kind, 12);
    EXPECT_TRUE(MatchRecord(*P, "31-12-1988"));
    EXPECT_FALSE(MatchRecord(*P, "05-01-1990"));
    EXPECT_FALSE(MatchRecord(*P, "14-03-1991"));
    Query({"5-1-90"});
    EXPECT_EQ(P->Search.Clauses[0].Kind, 14);
    EXPECT_TRUE(MatchRecord(*P, "05-01-1990"));
}

TEST_F(QueryTest, OnlyTheSingleLineDateMakesADateField) {
    struct Case {
        std::string Calculation;
        int Kind;  // of the clause "<01-01-1990"
    } cases[] = {
        {std::string("DATE\0", 5), clause::Date + clause::Less},
        {std::string("  date\0", 7), clause::Date + clause::Less},
        {std::string("$UPDATE\0", 8), clause::Less},  // ends in DATE, but is a constant
        {std::string("X!=1\0UPDATE\0", 13), clause::Less},
        {std::string("DATE\0[A]+1\0", 11), clause::Less},
        {"", clause::Less},
    };
    for (const Case& c : cases) {
        SetFields(*P, {{"SINCE:", 10, c.Calculation}});
        Query({"<01-01-1990"});
        EXPECT_EQ(P->Search.Clauses[0].Kind, c.Kind) << c.Calculation.c_str();
    }
}

TEST_F(QueryTest, WildcardsSplitIntoClausesSortedByStart) {
    SetFields(*P, {{"A:", 5, ""}, {"B:", 6, ""}});
    Query({"", "X?Y;Z"});
    ASSERT_EQ(P->Search.ClauseCount, 3);
    const auto& c = P->Search.Clauses;
    EXPECT_EQ(c[0].Start, 6);
    EXPECT_EQ(c[1].Start, 6);
    EXPECT_EQ(c[2].Text, "Y");
    EXPECT_EQ(c[2].Start, 8);
    EXPECT_EQ(c[2].Length, 1);
    // The arrays hold the bound: ";" and "?" counted, plus one, plus two spare.
    EXPECT_EQ(P->Search.Clauses.size(), 5u);
    EXPECT_EQ(P->Search.QueryDescription, "B:= X?Y;Z ");
}

TEST_F(QueryTest, PrefixesSetKindStartAndLength) {
    SetFields(*P, {{"A:", 5, ""}, {"B:", 6, ""}});
    struct Row {
        std::string Param;
        std::string Text;
        int Start, Length, Kind;
        bool Exact;
    };
    const std::vector<Row> rows = {
        {"abc", "ABC", 6, 3, 0, false}, {"!abc", "abc", 6, 3, 0, true}, {"\\>x", "X", 6, 1, 1, false},
        {"<#12", "12    ", 6, 6, 6, false}, {"~ro", "RO", 6, 6, 8, false}, {"|ro", "RO", 6, 6, 8, false},
        {"??x", "X", 8, 1, 0, false},  {"=  ", "      ", 6, 6, 0, false}, {"\\=", "      ", 6, 6, 3, false},
        {"=>5", ">5", 6, 2, 0, false},
    };
    for (const Row& r : rows) {
        Query({"", r.Param});
        ASSERT_EQ(P->Search.ClauseCount, 1) << r.Param;
        const SearchClause& c = P->Search.Clauses[0];
        EXPECT_EQ(c.Text, r.Text) << r.Param;
        EXPECT_EQ(c.Start, r.Start) << r.Param;
        EXPECT_EQ(c.Length, r.Length) << r.Param;
        EXPECT_EQ(c.Kind, r.Kind) << r.Param;
        EXPECT_EQ(c.Exact, r.Exact) << r.Param;
    }
}

}  // namespace
}  // namespace vora::testing
