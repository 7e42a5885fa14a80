#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "datafile/datafile_fixture.h"
#include "program/control.h"
#include "search/query.h"
#include "search/search.h"
#include "search/two_field_records.h"
#include "support/at_wait.h"
#include "support/file_faults.h"

namespace vora::testing {
namespace {

struct FindReplaceTest : DatafileTest {
    void SetQuery(const std::string& name, const std::string& city = "") {
        SizeQuery(*P);
        P->Search.QueryParams[1] = name;
        P->Search.QueryParams[2] = city;
        BuildClauseList(*P);
    }
    // Runs a command that ends by showing a record (back to the top of the
    // loop); returns the record shown.
    template <class F>
    int Shows(F&& f) {
        EXPECT_EQ(f(), Next::TopOfLoop) << "no record was shown";
        EXPECT_EQ(P->Screen.Depth, 0) << "a window was left open";
        return P->Records.CurrentRecord;
    }
};

TEST_F(FindReplaceTest, FindNextStepsThroughMatchesThenTheNewRecordThenWraps) {
    Open(TwoFieldFile);
    SetQuery("SMITH");
    std::vector<int> shown;
    for (int i = 0; i < 5; ++i) shown.push_back(Shows([&] { return SearchCommand(*P); }));
    EXPECT_EQ(shown, (std::vector<int>{1, 3, 5, 1, 3}));
    EXPECT_EQ(P->Search.SearchPos, 3);
    EXPECT_EQ(P->Fields.At(1).Value, "SMITHY");  // the found record is split into the fields
}

TEST_F(FindReplaceTest, EmptyQueryVisitsEveryRecord) {
    // After the last record the search wraps straight to record 1.
    Open(TwoFieldFile);
    std::vector<int> shown;
    for (int i = 0; i < 6; ++i) shown.push_back(Shows([&] { return SearchCommand(*P); }));
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 1, 2}));
}

// The search takes the records a cache block at a time: matches on either
// side of a block's end are found, and a search stops at the record count
// even where the cache still holds records past it (another copy cut them).
TEST_F(FindReplaceTest, SearchFindsMatchesAcrossCacheBlocksUpToTheCount) {
    const std::vector<int> hits = {1, 409, 410, 818, 819, 1999, 2000};  // 409 records in a 4 KB block
    std::string file;
    for (int n = 1; n <= 2000; ++n)
        file += Rec(std::find(hits.begin(), hits.end(), n) != hits.end() ? "HIT" : "MISS", std::to_string(n % 10));
    Open(file);
    SetQuery("HIT");
    std::vector<int> shown;
    for (size_t i = 0; i <= hits.size(); ++i) shown.push_back(Shows([&] { return SearchCommand(*P); }));
    EXPECT_EQ(shown, (std::vector<int>{1, 409, 410, 818, 819, 1999, 2000, 1}));

    EXPECT_EQ(Shows([&] { return SearchCommand(*P); }), 409);
    EXPECT_EQ(Shows([&] { return SearchCommand(*P); }), 410);  // the cache holds 410 on to 818 now
    WriteBytes("T.QBX", file.substr(0, 415 * 10));
    CountRecords(*P);
    EXPECT_EQ(P->Records.NextRecordNumber, 416);
    EXPECT_EQ(Shows([&] { return SearchCommand(*P); }), 416);  // no further match: the new record
}

TEST_F(FindReplaceTest, SearchDialogAndFieldPrompt) {
    // The Search dialog: pick CITY (second item), type a parameter, leave.
    Open(TwoFieldFile, "{Down}{Enter}R{Enter}{Esc}");
    EditQuery(*P, QueryDialogMode);
    EXPECT_EQ(P->Search.QueryParams[2], "R");
    EXPECT_EQ(P->Search.QueryDescription, "CITY:= R ");
    EXPECT_EQ(P->Screen.Depth, 0);

    // A field number edits that field's parameter alone; the preset is replaced by typing.
    Open(TwoFieldFile, "smith{Enter}");
    P->Search.QueryParams.assign(3, "old");
    EditQuery(*P, 1);
    EXPECT_EQ(P->Search.QueryParams[1], "smith");
    EXPECT_EQ(P->Search.Clauses[0].Text, "SMITH");

    EditQuery(*P, QueryClear);
    EXPECT_EQ(P->Search.QueryParams, (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(P->Search.ClauseCount, 1);
}

TEST_F(FindReplaceTest, SearchDialogWindowAndPrompt) {
    Open(TwoFieldFile, "{Enter}{Esc}{Esc}");
    testing::AtWait prompt(*Console, 2, [&] {
        // The list window stands at row 8, column 5 - 5/2 = 3, 19 wide, the field count + 2 high.
        EXPECT_EQ(P->Screen.Levels[1].Row, 8);
        EXPECT_EQ(P->Screen.Levels[1].Col, 3);
        EXPECT_EQ(P->Screen.Levels[1].Width, 19);
        EXPECT_EQ(P->Screen.Levels[1].Height, 4);
        EXPECT_NE(TextAt(*P, 8, 3, 19).find("Search "), std::string::npos);
        EXPECT_NE(TextAt(*P, 10, 1, 80).find("NAME: search parameters: "), std::string::npos);
    });
    EditQuery(*P, QueryDialogMode);
}

TEST_F(FindReplaceTest, ReplaceDialogStoresPaddedReplacement) {
    Open(TwoFieldFile, "{Enter}SMITH{Enter}a_b{Enter}{Down}{Enter}{Enter}{Enter}{Esc}");
    P->Search.ReplaceParams.assign(3, "stale");
    EditQuery(*P, ReplaceDialog);
    EXPECT_EQ(P->Search.QueryParams[1], "SMITH");
    EXPECT_EQ(P->Search.ReplaceParams[1], "a b   ");
    EXPECT_EQ(P->Search.ReplaceParams[2], "");  // emptied when the dialog opened, left empty
    EXPECT_EQ(P->Search.ReplaceState, ReplaceMode::Pending);
}

TEST_F(FindReplaceTest, ReplaceAllRewritesEveryMatch) {
    Open(TwoFieldFile, "{Enter}");  // Enter takes the preset "N": replace without asking
    SetQuery("SMITH");
    P->Search.ReplaceParams = {"", "", "X?Y"};
    P->Search.ReplaceParams[2].resize(4, ' ');
    P->Search.ReplaceState = ReplaceMode::Pending;
    Shows([&] { return RunReplace(*P); });
    EXPECT_EQ(File(), Rec("SMITH", "XOY") + Rec("JONES", "PARI") + Rec("SMITHY", "XOY") + Rec("BROWN", "OSLO"));
    EXPECT_EQ(P->Search.ReplaceState, ReplaceMode::None);
}

TEST_F(FindReplaceTest, ReplaceEndsAfterTheLastRecordMatches) {
    Open(TwoFieldFile + Rec("SMITHS", "LAST"), "{Enter}");
    SetQuery("SMITH");
    P->Search.ReplaceParams = {"", "", "NEW "};
    P->Search.ReplaceState = ReplaceMode::Pending;
    Shows([&] { return RunReplace(*P); });
    EXPECT_EQ(File(), Rec("SMITH", "NEW") + Rec("JONES", "PARI") + Rec("SMITHY", "NEW") + Rec("BROWN", "OSLO") +
                          Rec("SMITHS", "NEW"));
    EXPECT_EQ(P->Search.ReplaceState, ReplaceMode::None);
}

TEST_F(FindReplaceTest, ConfirmEachWithEscInTheMiddle) {
    // Confirm each: yes to record 1, no to record 3, Esc at record 5.
    const std::string file = TwoFieldFile + Rec("SMITHS", "LAST") + Rec("SMITH", "END");
    Open(file, "y{Enter}{Enter}n{Enter}{Esc}");
    SetQuery("SMITH");
    P->Search.ReplaceParams = {"", "", "NEW "};
    P->Search.ReplaceState = ReplaceMode::Pending;
    EXPECT_EQ(Shows([&] { return RunReplace(*P); }), 5);
    EXPECT_EQ(File(), Rec("SMITH", "NEW") + Rec("JONES", "PARI") + Rec("SMITHY", "ROME") + Rec("BROWN", "OSLO") +
                          Rec("SMITHS", "LAST") + Rec("SMITH", "END"));
    EXPECT_EQ(P->Search.ReplaceState, ReplaceMode::None);
}

TEST_F(FindReplaceTest, ConfirmationAnswers) {
    struct Case {
        const char* Keys;
        bool Searched;  // an answer other than Y, N or Esc only searches
        std::string File;
    } cases[] = {
        {"{Esc}", false, TwoFieldFile},
        {"x{Enter}", true, TwoFieldFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Keys);
        Open(TwoFieldFile, c.Keys);
        SetQuery("JONES");
        P->Search.ReplaceParams = {"", "", "NEW "};
        P->Search.ReplaceState = ReplaceMode::Pending;
        if (c.Searched) {
            EXPECT_EQ(Shows([&] { return RunReplace(*P); }), 2);
        } else {
            RunReplace(*P);
        }
        EXPECT_EQ(File(), c.File);
        EXPECT_EQ(P->Search.ReplaceState, ReplaceMode::None);
    }
}

// A pass is one change: a write failing before it is all in the journal
// changes nothing, and leaves no journal.
TEST_F(FindReplaceTest, AWriteFailureBeforeThePassIsJournalledChangesNothing) {
    Open(TwoFieldFile + Rec("SMITHS", "LAST"), "{Enter}");
    SetQuery("SMITH");
    P->Search.ReplaceParams = {"", "", "NEW "};
    P->Search.ReplaceState = ReplaceMode::Pending;
    platform::InjectFault(platform::FileOp::Write, 2, ENOSPC, true);  // the journal's first run fails
    EXPECT_THROW(RunReplace(*P), platform::IoError);
    platform::ClearFaults();
    EXPECT_EQ(File(), TwoFieldFile + Rec("SMITHS", "LAST"));
    EXPECT_FALSE(platform::PathExists("T.QBJ"));
    EXPECT_EQ(P->Search.ReplaceState, ReplaceMode::None);
    EXPECT_EQ(P->Screen.Depth, 0);
}

// A write failing once the pass is in the journal, after its first run went
// in: the journal stays, and the opening finishes every run from it.
TEST_F(FindReplaceTest, AWriteFailureAfterThePassIsJournalledIsFinishedByTheOpening) {
    Open(TwoFieldFile + Rec("SMITHS", "LAST"), "{Enter}");
    SetQuery("SMITH");
    P->Search.ReplaceParams = {"", "", "NEW "};
    P->Search.ReplaceState = ReplaceMode::Pending;
    // Records 1, 3 and 5 match: three runs, each two writes for Ctrl-U's
    // history, then the journal in one write, then the runs written over the
    // file in one write, which fails.
    platform::InjectFault(platform::FileOp::Write, 8, EIO, false);
    EXPECT_THROW(RunReplace(*P), platform::IoError);
    platform::ClearFaults();
    EXPECT_TRUE(platform::PathExists("T.QBJ"));
    CloseRecordFile(*P);
    ASSERT_TRUE(Opened(OpenRecordFile(*P)));
    EXPECT_EQ(File(), Rec("SMITH", "NEW") + Rec("JONES", "PARI") + Rec("SMITHY", "NEW") + Rec("BROWN", "OSLO") +
                          Rec("SMITHS", "NEW"));
    EXPECT_FALSE(platform::PathExists("T.QBJ"));
}

// A file far longer than one write of the pass: matches alone, in long
// stretches and across the ends of the cached blocks.
TEST_F(FindReplaceTest, ReplaceAllOverALargeFileStoresEveryMatchAndOnlyThose) {
    const int count = 20000;
    auto matches = [](int i) { return i % 7 == 0 || (i > 3000 && i < 12000) || i == count; };
    std::string file, want;
    for (int i = 1; i <= count; ++i) {
        file += Rec(matches(i) ? "SMITH" : "JONES", std::to_string(i % 10000));
        want += Rec(matches(i) ? "SMITH" : "JONES", matches(i) ? "NEW" : std::to_string(i % 10000));
    }
    for (bool failing : {false, true}) {
        Open(file, "{Enter}");
        SetQuery("SMITH");
        P->Search.ReplaceParams = {"", "", "NEW "};
        P->Search.ReplaceState = ReplaceMode::Pending;
        if (!failing) {
            EXPECT_EQ(Shows([&] { return RunReplace(*P); }), 7);  // the last record matched: the first match again
            EXPECT_EQ(File(), want);
            continue;
        }
        // A write failing part-way leaves each record old or replaced, the replaced ones first.
        platform::InjectFault(platform::FileOp::Write, 3, ENOSPC, true);
        EXPECT_THROW(RunReplace(*P), platform::IoError);
        platform::ClearFaults();
        const std::string got = File();
        ASSERT_EQ(got.size(), file.size());
        size_t done = 0;
        while (done < got.size() && got.compare(done, 10, want, done, 10) == 0) done += 10;
        EXPECT_GT(done, 0u);
        EXPECT_LT(done, got.size());
        EXPECT_EQ(got.substr(done), file.substr(done));
        EXPECT_EQ(P->Screen.Depth, 0);
    }
}

TEST(SearchingMessage, CutsTheDescriptionAt72) {
    EXPECT_EQ(SearchingMessage("NAME:= SMITH "), "Searching... NAME:= SMITH ");
    const std::string fits(72 - 13 - 1, 'x'), fills(72 - 13, 'x');
    EXPECT_EQ(SearchingMessage(fits), "Searching... " + fits);
    EXPECT_EQ(SearchingMessage(fills), "Searching... " + fills + "...");
    EXPECT_EQ(SearchingMessage(fills + "yyy"), "Searching... " + fills + "...");
}

TEST_F(FindReplaceTest, QueryMenuFindItemIssuesReplaceWhilePending) {
    Open(TwoFieldFile);
    int stay = -1;
    EXPECT_EQ(QueryMenuItem(*P, 4, stay), 62);
    EXPECT_EQ(stay, 0);
    P->Search.ReplaceState = ReplaceMode::Pending;
    EXPECT_EQ(QueryMenuItem(*P, 4, stay), 86);
}

}  // namespace
}  // namespace vora::testing
