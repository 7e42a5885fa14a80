// Ctrl-U and Ctrl-R on the data entry screen: every kind of change undone
// gives the record file as it was, byte for byte, and redone as it became;
// a change another copy made meanwhile is never written over.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "entry/two_copies_fixture.h"
#include "macros/macro_fixture.h"
#include "ui/keys.h"

namespace vora {
namespace {

using testing::ReadBytes;
using testing::Rec2;
using testing::Records;
using testing::WriteBytes;

struct Undo : testing::TwoCopiesTest {
    std::string File() const { return ReadBytes("T.QBX"); }
};

// Each kind of change, made by `keys` on five records R1..R5 with the new
// record on screen.
struct ChangeCase {
    const char* What;
    std::string Keys;
    std::string Note;  // row 24 after the undo
};

std::vector<ChangeCase> Changes() {
    return {
        {"an edit saved", "{PgDn}{PgDn}{Home}EDIT{F1}", "Undone: record 2 changed"},
        {"a new record saved", "{Home}NEW{Enter}TOWN{F1}", "Undone: record 6 added"},
        {"a record copied with Ctrl-F1", "{PgDn}{PgDn}{C-F1}", "Undone: record 6 added"},
        {"an edit saved by the question before a move", "{PgDn}{Home}EDIT{PgDn}{Enter}", "Undone: record 1 changed"},
        {"a record deleted (the last moved in)", "{PgDn}{PgDn}{C-F5}Y{Enter}", "Undone: record 2 deleted"},
        {"the last record deleted", "{PgUp}{C-F5}Y{Enter}", "Undone: record 5 deleted"},
        {"a replace pass", "{S-F3}{Down}{Enter}{Enter}TOWN{Enter}{Esc}N{Enter}", "Undone: 5 records replaced"},
        {"a replace pass confirming each",
         "{S-F3}{Down}{Enter}{Enter}TOWN{Enter}{Esc}Y{Enter}Y{Enter}N{Enter}Y{Enter}{Esc}", "Undone: 2 records replaced"},
        {"an import", "{S-F5}IN.TXT{Enter}N{Enter}{Enter}", "Undone: 3 records imported"},
        {"a record transferred into this datafile", "{PgDn}{F7}", "Undone: record 6 transferred"},
    };
}

TEST_F(Undo, EachChangeUndoneAndRedoneGivesTheFileByteForByte) {
    for (const ChangeCase& c : Changes()) {
        SCOPED_TRACE(c.What);
        WriteBytes("IN.TXT", "\"I1\",\"C1\"\r\n\"I2\",\"C2\"\r\n\"I3\",\"C3\"\r\n");
        WriteBytes("T.XFR", "T\n");
        OpenBoth(Records(5));
        const std::string before = File();
        A.Run(c.Keys);
        const std::string after = File();
        ASSERT_NE(after, before) << "the keys changed nothing";
        A.Run("{C-U}");
        EXPECT_EQ(File(), before);
        EXPECT_TRUE(A.Showed(c.Note)) << A.Shown;
        A.Run("{C-R}");
        EXPECT_EQ(File(), after);
        EXPECT_TRUE(A.Showed("Redone: " + std::string(c.Note).substr(8))) << A.Shown;
        // Undone again after the redo, and nothing further back.
        A.Run("{C-U}{C-U}");
        EXPECT_EQ(File(), before);
        EXPECT_TRUE(A.Showed("Nothing to undo"));
        A.P.reset();
        B.P.reset();
    }
}

TEST_F(Undo, AChainOfChangesIsUndoneInTurnAndRedoneInOrder) {
    OpenBoth(Records(4));
    std::vector<std::string> states = {File()};
    for (const std::string& keys : {std::string("{PgDn}{Home}ONE{F1}"), std::string("{F5}{Home}NEW{F1}"),
                                    std::string("{PgDn}{PgDn}{C-F5}Y{Enter}"),
                                    std::string("{S-F3}{Down}{Enter}{Enter}X{Enter}{Esc}N{Enter}"),
                                    std::string("{PgDn}{Home}TWO{F1}")}) {
        A.Run(keys);
        states.push_back(File());
        ASSERT_NE(states.back(), states[states.size() - 2]) << keys;
    }
    for (size_t k = states.size() - 1; k > 0; --k) {
        A.Run("{C-U}");
        EXPECT_EQ(File(), states[k - 1]) << "undo " << k;
    }
    for (size_t k = 1; k < states.size(); ++k) {
        A.Run("{C-R}");
        EXPECT_EQ(File(), states[k]) << "redo " << k;
    }
    A.Run("{C-R}");
    EXPECT_TRUE(A.Showed("Nothing to redo"));
    // A new change after an undo: what was undone can no longer be redone.
    A.Run("{C-U}{C-U}{PgDn}{Home}NEW{F1}");
    const std::string now = File();
    A.Run("{C-R}");
    EXPECT_TRUE(A.Showed("Nothing to redo"));
    EXPECT_EQ(File(), now);
    A.Run("{C-U}");
    EXPECT_EQ(File(), states[3]);
}

TEST_F(Undo, TheScreenShowsTheRecordItChanged) {
    OpenBoth(Records(5));
    A.Run("{PgDn}{PgDn}{C-F5}Y{Enter}{PgDn}{PgDn}{C-U}");
    EXPECT_EQ(A.records().CurrentRecord, 2);
    EXPECT_EQ(TextAt(*A.P, 3, 10, 6), "R2    ");
    // The note is gone with the next key, which does its work as usual (one
    // run of keys: a run that ends leaves the note's cells as they were).
    A.P.reset();
    B.P.reset();
    OpenBoth(Records(5));
    A.Run("{PgDn}{PgDn}{C-F5}Y{Enter}{C-U}{PgDn}");
    EXPECT_EQ(A.records().CurrentRecord, 3);
    EXPECT_EQ(TextAt(*A.P, 24, 26, 20), std::string(20, ' '));
    // An added record undone: the new record is shown in its place.
    A.Run("{F5}{Home}ADD{F1}{PgUp}{PgUp}{C-U}");
    EXPECT_EQ(A.records().CurrentRecord, 6);
    EXPECT_EQ(A.records().NextRecordNumber, 6);
}

TEST_F(Undo, AnotherCopysChangeIsNeverWrittenOver) {
    struct Case {
        const char* What;
        std::string Mine, Theirs, Refusal;
    } cases[] = {
        {"the record edited again", "{PgDn}{Home}MINE{F1}", "{PgDn}{Home}THEIRS{F1}",
         "Record 1 was changed by another user - not undone"},
        {"a record of the pass edited", "{S-F3}{Down}{Enter}{Enter}X{Enter}{Esc}N{Enter}",
         "{PgDn}{PgDn}{PgDn}{Home}THEIRS{F1}", "Record 3 was changed by another user - not undone"},
        {"the record moved in changed", "{PgDn}{PgDn}{C-F5}Y{Enter}", "{PgDn}{PgDn}{Home}THEIRS{F1}",
         "Record 2 was changed by another user - not undone"},
        {"a record added after my delete", "{PgDn}{PgDn}{C-F5}Y{Enter}", "{F5}{Home}THEIRS{F1}",
         "Records were added or deleted by another user - not undone"},
        {"a record added after mine", "{F5}{Home}MINE{F1}", "{F5}{Home}THEIRS{F1}",
         "Records were added or deleted by another user - not undone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        OpenBoth(Records(5));
        A.Run(c.Mine);
        B.Run(c.Theirs);
        const std::string both = File();
        A.Run("{C-U}");
        EXPECT_EQ(File(), both);
        EXPECT_TRUE(A.Showed(c.Refusal)) << A.Shown;
        A.P.reset();
        B.P.reset();
    }
    // Another copy's change to another record does not stand in the way.
    OpenBoth(Records(5));
    A.Run("{PgDn}{Home}MINE{F1}");
    B.Run("{PgDn}{PgDn}{Home}THEIRS{F1}");
    A.Run("{C-U}");
    EXPECT_EQ(File(), Rec2("R1") + Rec2("THEIRS") + Records(5).substr(20));
}

TEST_F(Undo, ASortEndsTheHistoryAndSaysSo) {
    OpenBoth(Records(3));
    A.Run("{PgDn}{Home}ZZ{F1}{F6}{A-F8}y{Enter}");
    const std::string sorted = File();
    A.Run("{C-U}");
    EXPECT_EQ(File(), sorted);
    EXPECT_TRUE(A.Showed("Nothing more to undo: the datafile was sorted")) << A.Shown;
    // After a sort, changes are undone again back to it.
    A.Run("{PgDn}{Home}AFTER{F1}{C-U}");
    EXPECT_EQ(File(), sorted);
}

TEST_F(Undo, ARecordFileReplacedByAnotherCopyEndsTheHistory) {
    OpenBoth(Records(3));
    A.Run("{PgDn}{Home}ZZ{F1}");
    B.Run("{F6}{A-F8}y{Enter}");  // B sorts: the file A has open is replaced
    A.Run("{C-U}");
    EXPECT_TRUE(A.Showed("Datafile replaced or removed by another user - not undone")) << A.Shown;
    A.Run("{C-U}");
    EXPECT_TRUE(A.Showed("Nothing more to undo: the datafile was replaced or removed by another user"));
}

TEST_F(Undo, UnsavedValuesAreAskedAboutFirst) {
    OpenBoth(Records(3));
    A.Run("{PgDn}{Home}ONE{F1}{Home}TWO{C-U}N{Enter}");  // the edit on screen is left, the save undone
    EXPECT_EQ(File(), Records(3));
    EXPECT_EQ(TextAt(*A.P, 3, 10, 6), "R1    ");
}

TEST_F(Undo, ClosingTheDatafileEndsTheHistory) {
    OpenBoth(Records(3));
    A.Run("{PgDn}{Home}ONE{F1}");
    CloseRecordFile(*A.P);
    ASSERT_TRUE(A.Open());
    const std::string saved = File();
    A.Run("{C-U}");
    EXPECT_EQ(File(), saved);
    EXPECT_TRUE(A.Showed("Nothing to undo"));
}

TEST_F(Undo, AHistoryThatCannotBeKeptNeverStopsASave) {
    OpenBoth(Records(3));
    platform::InjectFault(platform::FileOp::Open, 1, ENOSPC, true);  // no file can be made for the history
    A.Run("{PgDn}{Home}ONE{F1}{C-U}");
    platform::ClearFaults();
    EXPECT_EQ(File(), Rec2("ONE") + Records(3).substr(10));
    EXPECT_TRUE(A.Showed("Nothing more to undo: the history could not be kept")) << A.Shown;
    EXPECT_EQ(A.P->History.EndNote, "the history could not be kept (No space left on device)");
    // Later changes are kept again, back to the one that was not.
    A.Run("{Home}TWO{F1}{C-U}");
    EXPECT_EQ(File(), Rec2("ONE") + Records(3).substr(10));
}

// A macro that saves and undoes replays Ctrl-U as the command.
struct UndoInMacro : testing::MacroTest {};

TEST_F(UndoInMacro, ARecordedCtrlUReplaysAsUndo) {
    // Alt-A: types Z, saves with F1, then Ctrl-U.
    OpenWith({testing::MacroLine(key::AltA, std::string("Z\0\x3B\x15", 4))}, "{A-A}");
    RunEntry();
    EXPECT_EQ(File(), "");
    EXPECT_TRUE(Console->Finished());
}

}  // namespace
}  // namespace vora
