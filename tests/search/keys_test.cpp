// Search and replace driven by keys on the data entry screen.
#include <gtest/gtest.h>

#include <string>

#include "app/startup.h"
#include "datafile/datafile_fixture.h"
#include "program/control.h"
#include "search/query.h"
#include "search/two_field_records.h"

namespace vora::testing {
namespace {

struct SearchKeysTest : DatafileTest {
    // Opens T and runs the data entry screen until the keys run out.
    void Run(const std::string& records, const std::string& script) {
        Make(kTwoFields, &records, script);
        try {
            RunDatafiles(*p);
        } catch (const platform::ScriptEnded&) {
        }
    }
    std::string Name() const { return TextAt(*p, 3, 10, 6); }
};

TEST_F(SearchKeysTest, F3SetsTheFieldAndF4FindsMatchesInTurn) {
    struct Case {
        std::string keys;
        int record;
        std::string name;
    } cases[] = {
        {"{F3}smith{Enter}", 5, "      "},  // setting the query moves nothing
        {"{F3}smith{Enter}{F4}", 1, "SMITH "},
        {"{F3}smith{Enter}{F4}{F4}", 3, "SMITHY"},
        {"{F3}smith{Enter}{F4}{F4}{F4}", 5, "      "},  // past the last match: the empty new record
        {"{F3}smith{Enter}{F4}{F4}{F4}{F4}", 1, "SMITH "},
        {"{F3}smith{Enter}{F4}{F4}{F3}{Enter}{F4}", 1, "SMITH "},  // F3 starts again from record 1
        {"{F3}smith{Enter}{F4}{A-F3}{F4}", 2, "JONES "},            // Alt-F3 clears the query
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Run(kFile, c.keys);
        EXPECT_EQ(p->records.CurrentRecord, c.record);
        EXPECT_EQ(Name(), c.name);
        EXPECT_EQ(p->screen.depth, 0);  // every box was closed
    }
}

// Notes on the status line, after the field's status, that the next key
// clears without being taken by them.
TEST_F(SearchKeysTest, F4SaysWhenNothingMatchesAndWhenItStartsAgainFromTheTop) {
    struct Case {
        std::string keys;
        int record;
        std::string note;
    } cases[] = {
        {"{F3}smith{Enter}{F4}", 1, ""},
        {"{F3}smith{Enter}{F4}{F4}", 3, ""},
        {"{F3}smith{Enter}{F4}{F4}{F4}", 5, "No further match"},
        {"{F3}smith{Enter}{F4}{F4}{F4}{F4}", 1, "Searched from the top"},
        {"{F3}smith{Enter}{F4}{F4}{F4}{F4}{F4}", 3, ""},
        {"{F3}zz{Enter}{F4}", 5, "No match"},
        {"{F3}zz{Enter}{F4}{F4}", 5, "No match"},
        {"{F3}zz{Enter}{F4}{Right}", 5, ""},  // the next key clears it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Run(kFile, c.keys);
        EXPECT_EQ(p->records.CurrentRecord, c.record);
        std::string note = c.note;
        note.resize(24, ' ');
        EXPECT_EQ(TextAt(*p, 24, 1, 25 + 24), "List/Text/Numeric        " + note);
    }
    // The key after a note does what it always does.
    Run(kFile, "{F3}zz{Enter}{F4}Q");
    EXPECT_EQ(Name(), "Q     ");
    EXPECT_EQ(TextAt(*p, 24, 26, 8), "        ");
}

TEST_F(SearchKeysTest, ShiftF3ReplacesAllMatches) {
    // NAME: search SMITH, no replacement; CITY: no search, replace with X?Y; then replace all.
    Run(kFile, "{S-F3}{Enter}SMITH{Enter}{Enter}{Down}{Enter}{Enter}X?Y{Enter}{Esc}{Enter}");
    EXPECT_EQ(File(), Rec("SMITH", "XOY") + Rec("JONES", "PARI") + Rec("SMITHY", "XOY") + Rec("BROWN", "OSLO"));
    EXPECT_EQ(p->records.CurrentRecord, 5);  // the pass ends on the empty new record
    EXPECT_EQ(TextAt(*p, 24, 26, 20), "2 records replaced  ");

    Run(kFile, "{S-F3}{Enter}ZZ{Enter}{Enter}{Down}{Enter}{Enter}X?Y{Enter}{Esc}{Enter}");
    EXPECT_EQ(File(), kFile);
    EXPECT_EQ(TextAt(*p, 24, 26, 20), "No records replaced ");
}

TEST_F(SearchKeysTest, ShiftF3ConfirmEachStopsAtEsc) {
    const std::string file = kFile + Rec("SMITH", "LAST");
    Run(file, "{S-F3}{Enter}SMITH{Enter}NEW{Enter}{Esc}y{Enter}{Enter}{Esc}");
    EXPECT_EQ(File(), Rec("NEW", "BOST") + Rec("JONES", "PARI") + Rec("SMITHY", "ROME") + Rec("BROWN", "OSLO") +
                          Rec("SMITH", "LAST"));
    EXPECT_EQ(p->records.CurrentRecord, 3);  // Esc was given at the second match
    EXPECT_EQ(TextAt(*p, 24, 26, 20), "1 record replaced   ");
}

TEST_F(SearchKeysTest, OpeningADatafileStartsWithoutQuery) {
    Run(kFile, "{F3}smith{Enter}{F4}");
    ASSERT_EQ(p->search.QueryParams[1], "smith");
    try {
        RunDatafiles(*p);
    } catch (const platform::ScriptEnded&) {
    }
    SizeQuery(*p);
    EXPECT_EQ(p->search.QueryParams, std::vector<std::string>(3));
    EXPECT_EQ(p->search.SearchPos, 0);
}

}  // namespace
}  // namespace vora::testing
