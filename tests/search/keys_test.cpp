// Search and replace driven by keys on the data entry screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/startup.h"
#include "datafile/datafile_fixture.h"
#include "program/control.h"
#include "search/query.h"
#include "search/two_field_records.h"
#include "support/at_wait.h"

namespace vora::testing {
namespace {

struct SearchKeysTest : DatafileTest {
    // Opens T on the data entry screen, runs `checks` while it waits after
    // the keys of `script`, then leaves with `closing` (by default Esc and yes
    // to closing the file).
    void Run(const std::string& records, const std::string& script, const std::function<void()>& checks,
             const std::string& closing = "{Esc}{Enter}") {
        Make(TwoFields, &records, script);
        AtScriptEnd waiting(*Console, closing, checks);
        EXPECT_EQ(RunDatafiles(*P), Next::OpeningMenu);
    }
    std::string Name() const { return TextAt(*P, 3, 10, 6); }
};

TEST_F(SearchKeysTest, F3SetsTheFieldAndF4FindsMatchesInTurn) {
    struct Case {
        std::string Keys;
        int Record;
        std::string Name;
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
        SCOPED_TRACE(c.Keys);
        Run(TwoFieldFile, c.Keys, [&] {
            EXPECT_EQ(P->Records.CurrentRecord, c.Record);
            EXPECT_EQ(Name(), c.Name);
            EXPECT_EQ(P->Screen.Depth, 0);  // every box was closed
        });
    }
}

// Notes on the status line, after the field's status, that the next key
// clears without being taken by them.
TEST_F(SearchKeysTest, F4SaysWhenNothingMatchesAndWhenItStartsAgainFromTheTop) {
    struct Case {
        std::string Keys;
        int Record;
        std::string Note;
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
        SCOPED_TRACE(c.Keys);
        Run(TwoFieldFile, c.Keys, [&] {
            EXPECT_EQ(P->Records.CurrentRecord, c.Record);
            std::string note = c.Note;
            note.resize(24, ' ');
            EXPECT_EQ(TextAt(*P, 24, 1, 25 + 24), "List/Text/Numeric        " + note);
        });
    }
    // The key after a note does what it always does.
    const auto typed = [&] {
        EXPECT_EQ(Name(), "Q     ");
        EXPECT_EQ(TextAt(*P, 24, 26, 8), "        ");
    };
    Run(TwoFieldFile, "{F3}zz{Enter}{F4}Q", typed, "{Esc}n{Enter}{Enter}");  // not saved, closed
}

TEST_F(SearchKeysTest, ShiftF3ReplacesAllMatches) {
    // NAME: search SMITH, no replacement; CITY: no search, replace with X?Y; then replace all.
    Run(TwoFieldFile, "{S-F3}{Enter}SMITH{Enter}{Enter}{Down}{Enter}{Enter}X?Y{Enter}{Esc}{Enter}", [&] {
        EXPECT_EQ(File(), Rec("SMITH", "XOY") + Rec("JONES", "PARI") + Rec("SMITHY", "XOY") + Rec("BROWN", "OSLO"));
        EXPECT_EQ(P->Records.CurrentRecord, 5);  // the pass ends on the empty new record
        EXPECT_EQ(TextAt(*P, 24, 26, 20), "2 records replaced  ");
    });

    Run(TwoFieldFile, "{S-F3}{Enter}ZZ{Enter}{Enter}{Down}{Enter}{Enter}X?Y{Enter}{Esc}{Enter}", [&] {
        EXPECT_EQ(File(), TwoFieldFile);
        EXPECT_EQ(TextAt(*P, 24, 26, 20), "No records replaced ");
    });
}

TEST_F(SearchKeysTest, ShiftF3ConfirmEachStopsAtEsc) {
    const std::string file = TwoFieldFile + Rec("SMITH", "LAST");
    Run(file, "{S-F3}{Enter}SMITH{Enter}NEW{Enter}{Esc}y{Enter}{Enter}{Esc}", [&] {
        EXPECT_EQ(File(), Rec("NEW", "BOST") + Rec("JONES", "PARI") + Rec("SMITHY", "ROME") + Rec("BROWN", "OSLO") +
                              Rec("SMITH", "LAST"));
        EXPECT_EQ(P->Records.CurrentRecord, 3);  // Esc was given at the second match
        EXPECT_EQ(TextAt(*P, 24, 26, 20), "1 record replaced   ");
    });
}

TEST_F(SearchKeysTest, OpeningADatafileStartsWithoutQuery) {
    Run(TwoFieldFile, "{F3}smith{Enter}{F4}", [&] { EXPECT_EQ(P->Search.QueryParams[1], "smith"); });
    // The same program opens T again.
    AtScriptEnd reopened(*Console, "{Esc}{Enter}", [&] {
        SizeQuery(*P);
        EXPECT_EQ(P->Search.QueryParams, std::vector<std::string>(3));
        EXPECT_EQ(P->Search.SearchPos, 0);
    });
    EXPECT_EQ(RunDatafiles(*P), Next::OpeningMenu);
}

}  // namespace
}  // namespace vora::testing
