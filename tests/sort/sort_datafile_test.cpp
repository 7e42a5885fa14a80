#include <gtest/gtest.h>

#include <cerrno>
#include <numeric>

#include "app/startup.h"
#include "datafile/design_switch.h"
#include "entry/entry_commands.h"
#include "reports/report_production.h"
#include "reports/report_setup_file.h"
#include "ui/edit_field.h"
#include "sort/sort.h"
#include "sort_fixture.h"
#include "support/file_faults.h"

namespace vora {
namespace {

using testing::KeyedRecord;
using testing::KeyedRecords;
using testing::ReadBytes;
using testing::SortTest;

const std::vector<std::string> Keys = {"10", "9", "ABC", "100", "abc"};

// The records of Keys in the order of their positions (1-based).
std::string InOrder(const std::vector<int>& positions) {
    std::string s;
    for (int n : positions) s += KeyedRecord(Keys[static_cast<size_t>(n - 1)], n);
    return s;
}

// Reads the datafile as opening it does: an interrupted switch finished first.
std::string Reopened(Program& p) {
    // The record file is closed first so that the opening below starts afresh. The bytes are read
    // only after it, so they show the result of any switch it completed.
    CloseRecordFile(p);
    EXPECT_TRUE(LoadScreenFile(p));
    OpenRecordFile(p);
    return ReadBytes("T.QBX");
}

struct SortDatafileTest : SortTest {
    Next AltF8(const std::string& script, int field, int direction) {
        Open(KeyedRecords(Keys), script);
        // As F6 sets it: chosen, and made active as the status line shows it.
        P->Report.ChosenSort = P->Report.ActiveSort = {field, direction == 1};
        try {
            return DispatchCommand(*P, key::AltF8);
        } catch (const platform::ScriptEnded&) {
            ADD_FAILURE() << "the command asked for more keys than " << script;
            return Next::Stay;
        }
    }
    static bool NoBesideFiles() {
        return !platform::PathExists("T.QB$") && !platform::PathExists(SwitchMarkerPath("T"));
    }
};

TEST_F(SortDatafileTest, AnsweredYesTheFileIsRewrittenInOrder) {
    struct Case {
        const char* What;
        int Field, Direction;
        std::string File;
    } cases[] = {
        // ABC and abc compare equal: either may come first.
        {"ascending", 1, 1, InOrder({3, 5, 2, 1, 4})},
        {"descending", 1, 0, InOrder({4, 1, 2, 3, 5})},
        {"by the second field, descending", 2, 0, InOrder({5, 4, 3, 2, 1})},
        {"no sort field: unchanged", 0, 1, InOrder({1, 2, 3, 4, 5})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AltF8("y{Enter}", c.Field, c.Direction), Next::OpenOther) << c.What;
        std::string file = ReadBytes("T.QBX");
        if (c.Field == 1 && c.Direction == 1 && file != c.File) {
            EXPECT_EQ(file, InOrder({5, 3, 2, 1, 4})) << c.What;
        } else {
            EXPECT_EQ(file, c.File) << c.What;
        }
        EXPECT_TRUE(NoBesideFiles()) << c.What;
        EXPECT_TRUE(Console->Finished()) << c.What;
        EXPECT_TRUE(Console->Showed("Warning ! File will be permanently sorted, Continue ? (y/N)")) << c.What;
    }
}

// A setup whose active direction differs from the chosen one: from the same
// state, the sort of the datafile goes the way the report (Shift-F4) goes.
TEST_F(SortDatafileTest, SortsTheWayTheReportDoes) {
    const auto loaded = [this](const std::string& script, bool activeAscending) {
        Open(KeyedRecords(Keys), script);
        P->Entry.CurrentField = 2;  // off the sort field, whose status line would make the chosen sort active
        ReportSetup setup = CurrentReportSetup(*P);
        setup.ActiveSort = {1, activeAscending};
        setup.ChosenSort = {1, !activeAscending};
        ApplyReportSetup(*P, setup);
    };
    for (bool activeAscending : {false, true}) {
        SCOPED_TRACE(activeAscending ? "active ascending" : "active descending");
        loaded("{Esc}", activeAscending);
        CreateReportCommand(*P);
        std::string reported;
        for (int n : P->Report.Last.RecOrder) reported += ToCapitals(Keys[static_cast<size_t>(n - 1)]) + ",";
        EXPECT_EQ(reported, activeAscending ? "ABC,ABC,9,10,100," : "100,10,9,ABC,ABC,");

        loaded("y{Enter}", activeAscending);
        EXPECT_EQ(DispatchCommand(*P, key::AltF8), Next::OpenOther);
        EXPECT_TRUE(Console->Finished());
        std::string sorted;
        const std::string file = ReadBytes("T.QBX");
        for (size_t at = 0; at + 14 <= file.size(); at += 14) {
            std::string key = file.substr(at, 8);
            key.erase(key.find_last_not_of(' ') + 1);
            sorted += ToCapitals(key) + ",";
        }
        EXPECT_EQ(sorted, reported);
    }
}

TEST_F(SortDatafileTest, AnyOtherAnswerChangesNothing) {
    for (const char* script : {"{Enter}", "n{Enter}", "{Esc}", "x{Enter}"}) {
        const std::string before = KeyedRecords(Keys);
        EXPECT_EQ(AltF8(script, 1, 1), Next::Stay) << script;
        EXPECT_EQ(ReadBytes("T.QBX"), before) << script;
        EXPECT_FALSE(Console->Showed("Sorting")) << script;
        EXPECT_EQ(P->Screen.Depth, 0) << script;
    }
}

TEST_F(SortDatafileTest, AFailureLeavesTheFileWholeInOneOrder) {
    const std::string sorted = InOrder({3, 5, 2, 1, 4}), old = KeyedRecords(Keys);
    struct Case {
        const char* What;
        platform::FileOp Op;
        int Nth;
        std::string AfterOpening;  // the file the next opening finds
    } cases[] = {
        {"reading the records", platform::FileOp::Read, 3, old},
        {"writing the sorted copy", platform::FileOp::Write, 1, old},
        {"putting the copy in place", platform::FileOp::Rename, 1, sorted},
    };
    for (const Case& c : cases) {
        Open(KeyedRecords(Keys), "y{Enter}");
        P->Report.ChosenSort = {1, true};
        platform::InjectFault(c.Op, c.Nth, EIO, true);
        EXPECT_EQ(DispatchCommand(*P, key::AltF8), Next::OpeningMenu) << c.What;
        platform::ClearFaults();
        EXPECT_EQ(P->Screen.Depth, 0) << c.What;
        const std::string file = Reopened(*P);
        if (c.AfterOpening == sorted && file != sorted) {
            EXPECT_EQ(file, InOrder({5, 3, 2, 1, 4})) << c.What;
        } else {
            EXPECT_EQ(file, c.AfterOpening) << c.What;
        }
        EXPECT_TRUE(NoBesideFiles()) << c.What;
    }
}

// The sorted copy is the one file switched, so its rename alone puts it in
// place: no marker is made, the copy is on the disk before the rename, and
// the rename before the sort is done.
TEST_F(SortDatafileTest, TheSortedCopyIsSyncedThenRenamedWithoutAMarker) {
    Open(KeyedRecords(Keys), "y{Enter}");
    P->Report.ChosenSort = {1, true};
    std::vector<std::string> events;
    platform::WatchFileEvents([&](const platform::FileEvent& e) {
        const std::string path(e.Path);
        const std::string name = path.substr(path.find_last_of('/') + 1);
        switch (e.Kind) {
            case platform::FileEventKind::Created: events.push_back("made " + name); break;
            case platform::FileEventKind::Synced: events.push_back("synced " + name); break;
            case platform::FileEventKind::SyncedDirectory: events.push_back("synced the directory"); break;
            case platform::FileEventKind::Renamed: events.push_back("renamed " + name); break;
            case platform::FileEventKind::Removed: events.push_back("removed " + name); break;
            default: break;
        }
    });
    EXPECT_EQ(DispatchCommand(*P, key::AltF8), Next::OpenOther);
    platform::WatchFileEvents(nullptr);
    const std::string sorted = ReadBytes("T.QBX");
    EXPECT_TRUE(sorted == InOrder({3, 5, 2, 1, 4}) || sorted == InOrder({5, 3, 2, 1, 4})) << sorted;
    const std::vector<std::string> expected = {"made T.QB$", "synced T.QB$", "renamed T.QB$", "synced the directory"};
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(NoBesideFiles());
}

TEST_F(SortTest, ApplyOrderKeepsEveryRecordOrRefuses) {
    const std::vector<std::string> keys = {"A", "B", "C", "D"};
    struct Case {
        const char* What;
        std::vector<int> Order;  // index 0 unused
        bool Accepted;
        std::vector<std::string> File;
    } cases[] = {
        {"reversed", {0, 4, 3, 2, 1}, true, {"D", "C", "B", "A"}},
        // Records stored after those named (appended meanwhile) stay after them.
        {"fewer named than stored", {0, 2, 1}, true, {"B", "A", "C", "D"}},
        {"one named twice", {0, 1, 1, 2, 3}, false, keys},
        {"one beyond the file", {0, 5, 1, 2, 3}, false, keys},
        {"a number below 1", {0, 0, 1, 2, 3}, false, keys},
    };
    // Read whole within the budget, or record by record beyond it.
    for (size_t budget : {SortMemoryBudget, size_t{1}}) {
        for (const Case& c : cases) {
            Open(KeyedRecords(keys));
            P->Sort.MemoryBudget = budget;
            if (c.Accepted) {
                EXPECT_EQ(ApplyOrder(*P, c.Order), ApplyResult::Applied) << c.What << ", budget " << budget;
            } else {
                EXPECT_THROW(ApplyOrder(*P, c.Order), platform::IoError) << c.What << ", budget " << budget;
            }
            EXPECT_EQ(StoredKeys(), c.File) << c.What << ", budget " << budget;
            EXPECT_FALSE(platform::PathExists("T.QB$")) << c.What;
        }
    }
    Open(KeyedRecords(keys));
    EXPECT_EQ(ApplyOrder(*P, {0, 1, 2, 3, 4}), ApplyResult::Unchanged) << "the order as it stands needs no rewrite";
}

// The whole program: Alt-F8 and the Misc menu's item, the save question for
// an unsaved record, and the datafile opened again on the new record.
TEST_F(SortTest, FromTheDataEntryScreen) {
    struct Case {
        const char* What;
        std::string Script;
        std::vector<std::string> File;
    } cases[] = {
        // F6 on field 1 (listed) chooses it as the ascending sort field.
        {"Alt-F8", "{F6}{A-F8}y{Enter}", {"1", "2", "3"}},
        {"the Misc menu", "{F6}{F10}m{Down}{Enter}y{Enter}", {"1", "2", "3"}},
        {"an unsaved new record saved first", "{F6}{F5}0{A-F8}y{Enter}y{Enter}", {"0", "1", "2", "3"}},
        {"an unsaved new record dropped", "{F6}{F5}0{A-F8}y{Enter}n{Enter}", {"1", "2", "3"}},
        {"Esc at the save question", "{F6}{F5}0{A-F8}y{Enter}{Esc}", {"3", "1", "2"}},
    };
    for (const Case& c : cases) {
        Open(KeyedRecords({"3", "1", "2"}), c.Script);
        CloseRecordFile(*P);
        EXPECT_FALSE(RunProgram(*P, "T")) << c.What;  // stopped by the end of the keys
        EXPECT_EQ(StoredKeys(), c.File) << c.What;
        const bool sorted = c.File.front() != "3";
        if (sorted) {
            // Opened again: the empty new record, the cursor in field 1.
            EXPECT_EQ(P->Records.CurrentRecord, static_cast<int>(c.File.size()) + 1) << c.What;
            EXPECT_EQ(P->Entry.CurrentField, 1) << c.What;
            EXPECT_TRUE(Console->Showed("Sorting")) << c.What;
        }
    }
}

}  // namespace
}  // namespace vora
