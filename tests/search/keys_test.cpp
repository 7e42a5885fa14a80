// Search and replace driven by keys on the data entry screen.
#include <gtest/gtest.h>

#include <string>

#include "app/control.h"
#include "app/startup.h"
#include "datafile/datafile_fixture.h"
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

TEST_F(SearchKeysTest, ShiftF3ReplacesAllMatches) {
    // NAME: search SMITH, no replacement; CITY: no search, replace with X?Y; then replace all.
    Run(kFile, "{S-F3}{Enter}SMITH{Enter}{Enter}{Down}{Enter}{Enter}X?Y{Enter}{Esc}{Enter}");
    EXPECT_EQ(File(), Rec("SMITH", "XOY") + Rec("JONES", "PARI") + Rec("SMITHY", "XOY") + Rec("BROWN", "OSLO"));
    EXPECT_EQ(p->records.CurrentRecord, 5);  // the pass ends on the empty new record
}

TEST_F(SearchKeysTest, ShiftF3ConfirmEachStopsAtEsc) {
    const std::string file = kFile + Rec("SMITH", "LAST");
    Run(file, "{S-F3}{Enter}SMITH{Enter}NEW{Enter}{Esc}y{Enter}{Enter}{Esc}");
    EXPECT_EQ(File(), Rec("NEW", "BOST") + Rec("JONES", "PARI") + Rec("SMITHY", "ROME") + Rec("BROWN", "OSLO") +
                          Rec("SMITH", "LAST"));
    EXPECT_EQ(p->records.CurrentRecord, 3);  // Esc was given at the second match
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
