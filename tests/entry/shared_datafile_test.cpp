// Two copies of the program sharing a datafile without locking: whatever
// one does to the file under the other, no record is lost or doubled
// without the user being told.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "designer/save_design.h"
#include "entry/two_copies_fixture.h"
#include "platform/files.h"
#include "support/file_faults.h"

namespace vora {
namespace {

using testing::Rec2;
using testing::Records;

// The byte counts in these tests rest on records of 10 bytes, 6 for field 1 and 4 for field 2.
// Record n starts at (n - 1) * 10, so record 5 is at offset 40.
struct SharedDatafile : testing::TwoCopiesTest {};

TEST_F(SharedDatafile, ANewRecordGoesAfterTheRecordsAnotherCopyAdded) {
    OpenBoth(Records(25));
    for (int round = 0; round < 3; ++round) {
        // A settles on a number for its new record before B stores one, so the number A holds is
        // out of date when it presses F5 again.
        A.Run("{F5}");
        B.Run("{F5}{Home}B" + std::to_string(round) + "{F1}");
        // A's new record follows B's, whatever A counted before.
        A.Run("{F5}");
        // From 25 records, B stores 26 and A gets 27; in the next round B stores 28 and A gets 29.
        EXPECT_EQ(A.records().CurrentRecord, 27 + 2 * round);
        // An empty StoredRecord and a blank field show that A is on a new record and has not
        // loaded the one B just stored.
        EXPECT_TRUE(A.records().StoredRecord.empty());
        EXPECT_EQ(A.P->Fields.At(1).Value, "      ");
        A.Run("{Home}A" + std::to_string(round) + "{F1}");
        EXPECT_EQ(A.records().CurrentRecord, 27 + 2 * round);
    }
    std::string expected = Records(25);
    for (int round = 0; round < 3; ++round)
        expected += Rec2("B" + std::to_string(round)) + Rec2("A" + std::to_string(round));
    EXPECT_EQ(File(), expected);
}

TEST_F(SharedDatafile, ANewRecordNeverLeavesAGapAfterTheFileShrank) {
    struct Case {
        const char* What;
        void (*Shrink)(testing::Copy& other);
    };
    const Case cases[] = {
        {"another copy deleted five records",
         [](testing::Copy& other) {
             // PgUp goes from the new record to the last one, which is then deleted, so the file
             // ends at 20 records, the same 200 bytes as in the other case.
             for (int i = 0; i < 5; ++i) other.Run("{PgUp}{C-F5}Y{Enter}");
         }},
        {"the file was cut from a shell", [](testing::Copy&) { std::filesystem::resize_file("T.QBX", 200); }},
    };
    for (const Case& c : cases) {
        OpenBoth(Records(25));
        A.Run("{PgUp}");  // A has counted 25 records and read them
        c.Shrink(B);
        A.Run("{F5}{Home}NEW{F1}");
        const std::string f = File();
        // 20 records and the new one make 210 bytes. Writing where A's old count of 25 points, at
        // offset 250, would leave 50 zero bytes in between, which the search for '\0' would find.
        ASSERT_EQ(f.size(), 210u) << c.What;
        EXPECT_EQ(f.find('\0'), std::string::npos) << c.What;
        EXPECT_EQ(f.substr(200), Rec2("NEW")) << c.What;
        EXPECT_EQ(A.records().CurrentRecord, 21) << c.What;
    }
}

TEST_F(SharedDatafile, ADeleteMovesTheLastRecordAsItIsInTheFile) {
    OpenBoth(Records(25));
    // Opening leaves a copy on the new record, 26, so four PgUp lead to 22. B now holds a copy of
    // record 25 that A is about to make stale.
    B.Run("{PgUp}{PgUp}{PgUp}{PgUp}");  // B has read records 22 to 25
    ASSERT_EQ(B.records().CurrentRecord, 22);
    A.Run("{PgUp}{Home}EDIT{F1}");  // A changes record 25
    B.Run("{C-F5}Y{Enter}");
    const std::string f = File();
    ASSERT_EQ(f.size(), 240u);
    // A delete fills the gap with the last record: 25 moves to offset 210 and the file shrinks to
    // 240 bytes. Moving the copy B read earlier would lose A's edit without a word.
    EXPECT_EQ(f.substr(210, 10), Rec2("EDIT")) << "A's edit moved into the gap";
    EXPECT_EQ(B.P->Fields.At(1).Value, "EDIT  ") << "B shows the record that moved in";
}

// B has read the records before A changed one: B's sort orders them by
// what they hold now, not by what B read.
TEST_F(SharedDatafile, ASortOrdersTheRecordsAsAnotherCopyLeftThem) {
    OpenBoth(Rec2("R1") + Rec2("R2") + Rec2("R3"));
    B.Run("{PgDn}");                  // B has read all three
    A.Run("{PgUp}{Home}A0    {F1}");  // A renames record 3
    B.Run("{Home}{F6}{A-F8}Y{Enter}");
    // Sorted by the R3 that B had read, the renamed record would have stayed last.
    EXPECT_EQ(File(), Rec2("A0") + Rec2("R1") + Rec2("R2"));
}

// Another copy puts a new design in place (CITY one wider) before each
// step of this copy's opening: the opening cuts nothing off the records
// and shows them in the layout they are stored in.
TEST_F(SharedDatafile, AnOpeningReadsTheRecordsInTheirOwnLayout) {
    const std::string records = Rec2("R1", "C1") + Rec2("R2", "C2") + Rec2("R3", "C3");
    // CITY goes from 4 to 5 characters, so each stored record gains one blank and is 11 bytes
    // long.
    const std::string widened = Rec2("R1", "C1") + " " + Rec2("R2", "C2") + " " + Rec2("R3", "C3") + " ";
    // Plays the other copy with a complete second program. A failed ASSERT in here leaves just the
    // lambda; the test goes on and reports it as failed.
    auto widen = [] {
        HeadlessProgram designer;
        designer.StartProgram("");
        InitWindowing(*designer.P);
        ASSERT_TRUE(LoadDesign(*designer.P, "T.SCR"));
        designer.P->Fields.At(2).Width += 1;
        ASSERT_TRUE(SaveDesign(*designer.P, "T.SCR"));
    };
    auto fresh = [&] {
        testing::WriteBytes("T.SCR", testing::ScreenFileText(testing::TwoFields));
        testing::WriteBytes("T.QBX", records);
    };
    fresh();
    // A trial opening with no change in between counts its file operations, which gives the number
    // of moments at which the new design can arrive. Clearing first keeps the writes of fresh()
    // out of the count.
    platform::ClearFaults();
    ASSERT_TRUE(A.Open());
    int steps = 0;
    for (platform::FileOp op : {platform::FileOp::Open, platform::FileOp::Read, platform::FileOp::Write,
                                platform::FileOp::Truncate, platform::FileOp::Rename, platform::FileOp::Remove})
        steps += platform::CountOps(op);
    for (int step = 1; step <= steps; ++step) {
        // The program of the round before has to be gone before its files are put back to the old
        // design.
        A.P.reset();
        fresh();
        platform::ClearFaults();
        platform::RunBeforeOp(step, widen);
        const bool opened = A.Open();
        // Cleared at once, so that the reads and key runs below cannot set off the change.
        platform::ClearFaults();
        ASSERT_TRUE(opened) << "step " << step;
        EXPECT_EQ(File(), widened) << "a new design before step " << step << " of " << steps;
        for (int n = 1; n <= 3; ++n) {
            A.Run("{PgDn}");
            // CITY is shown 5 wide now, so its first 4 characters are compared with the old value.
            // For record 1 both sides read "R1    |C1  "; records cut at the wrong width would
            // shift from record 2 on.
            const std::string shown = A.P->Fields.At(1).Value + "|" + A.P->Fields.At(2).Value.substr(0, 4);
            EXPECT_EQ(shown, Rec2("R" + std::to_string(n), "C" + std::to_string(n)).insert(6, "|"))
                << "record " << n << " after a new design before step " << step << " of " << steps;
        }
    }
}

TEST_F(SharedDatafile, SavingARecordAnotherCopyChangedAsksFirst) {
    struct Case {
        const char* What;
        const char* OtherKeys;  // B, showing record 3 like A
        const char* Answer;
        std::string File;  // afterwards
        bool Saved;
        const char* Question;
    };
    // substr(30) leaves out the first three records. A delete moves the last record in, so
    // deleting 3 of 5 leaves R1, R2, R5, R4: place 3 is still there but holds another record,
    // which is why the question says changed and not deleted.
    const std::string moved = Records(2) + Rec2("R5") + Rec2("R4");  // B deleted 3: 5 moved in
    const std::string changed = Records(2) + Rec2("THEIRS") + Records(5).substr(30);
    const std::string deleted = Records(2);  // B deleted 5, 4 and 3
    // Enter alone takes the default, yes. N and Esc both leave the file as the other copy made it.
    const Case cases[] = {
        {"deleted: saved as new", "{C-F5}Y{Enter}", "Y{Enter}", moved + Rec2("MINE"), true,
         "Record 3 was changed by another user - save as a new record ? (Y/n)"},
        {"deleted: kept on screen", "{C-F5}Y{Enter}", "N{Enter}", moved, false,
         "Record 3 was changed by another user - save as a new record ? (Y/n)"},
        {"changed: saved as new", "{Home}THEIRS{F1}", "{Enter}", changed + Rec2("MINE"), true,
         "Record 3 was changed by another user - save as a new record ? (Y/n)"},
        {"changed: Esc keeps it", "{Home}THEIRS{F1}", "{Esc}", changed, false,
         "Record 3 was changed by another user - save as a new record ? (Y/n)"},
        {"gone: saved as new", "{PgDn}{PgDn}{C-F5}Y{Enter}{PgUp}{C-F5}Y{Enter}{PgUp}{C-F5}Y{Enter}", "Y{Enter}",
         deleted + Rec2("MINE"), true, "Record 3 was deleted by another user - save as a new record ? (Y/n)"},
    };
    for (const Case& c : cases) {
        OpenBoth(Records(5));
        A.Run("{PgUp}{PgUp}{PgUp}");
        B.Run("{PgUp}{PgUp}{PgUp}");
        ASSERT_EQ(A.records().CurrentRecord, 3);
        B.Run(c.OtherKeys);
        A.Run(std::string("{Home}MINE{F1}") + c.Answer);
        EXPECT_TRUE(A.Showed(c.Question)) << c.What;
        EXPECT_EQ(File(), c.File) << c.What;
        // After a refusal the record still counts as unsaved, so the typed values are not taken
        // for stored ones.
        EXPECT_EQ(A.records().RecordClean, c.Saved) << c.What;
        EXPECT_EQ(A.P->Fields.At(1).Value, "MINE  ") << c.What << ": the values stay on screen";
        if (c.Saved) {
            // A record saved as new goes to the end, so its number is the file size in records: 50
            // bytes in the first case make it record 5.
            EXPECT_EQ(A.records().CurrentRecord, static_cast<int>(c.File.size() / 10)) << c.What;
        }
    }
}

TEST_F(SharedDatafile, DeletingARecordAnotherCopyChangedDeletesNothing) {
    OpenBoth(Records(5));
    A.Run("{PgUp}{PgUp}{PgUp}");
    B.Run("{PgUp}{PgUp}{PgUp}{Home}THEIRS{F1}");
    // The user has confirmed the delete, but of the record A shows; what is stored there now is
    // another one, so the yes must not count for it.
    A.Run("{C-F5}Y{Enter}");
    EXPECT_TRUE(A.Showed("Record 3 was changed by another user - not deleted"));
    EXPECT_EQ(File(), Records(2) + Rec2("THEIRS") + Records(5).substr(30));
    // Unlike a refused save, which keeps the typed values, a refused delete loads the other copy's
    // values.
    EXPECT_EQ(A.P->Fields.At(1).Value, "THEIRS") << "the record is shown as it is now";
}

TEST_F(SharedDatafile, TheLastRecordChangedBetweenTheTwoWritesOfADelete) {
    OpenBoth(Records(5));
    A.Run("{PgUp}{PgUp}{PgUp}{PgUp}");  // record 2
    // Another copy rewrites record 5 after A moved it into 2, before A blanks
    // it. The delete's file operations: it counts, reads record 2 and the
    // last, writes record 2, then counts again (the 5th).
    platform::ClearFaults();
    bool changed = false;
    // The count starts at the ClearFaults above, so the operations of opening and paging are not
    // in it. If the delete gains or loses a file operation, this 5 has to follow.
    platform::RunBeforeOp(5, [&] {
        platform::File f("T.QBX", platform::File::Mode::ReadWrite);
        f.WriteAt(40, Rec2("NEWER").data(), 10);
        changed = true;
    });
    A.Run("{C-F5}Y{Enter}");
    platform::ClearFaults();
    // Without this check the test could pass for the wrong reason, should the delete end before
    // its fifth operation.
    ASSERT_TRUE(changed);
    // The result is R1, NEWER, R3, R4. Blanking record 5 without a second look would have left the
    // old R5 in place 2 and lost NEWER.
    EXPECT_EQ(File(), Records(1) + Rec2("NEWER") + Records(4).substr(20)) << "the newer last record moved, then blanked";
}

TEST_F(SharedDatafile, AReplacedOrRemovedRecordFileIsNeverWrittenTo) {
    struct Case {
        const char* What;
        void (*Change)();
        // No value means that the file must not exist afterwards: A may not create it again by
        // saving.
        std::optional<std::string> FileAfter;
    };
    const Case cases[] = {
        {"restructured (a new file put in place)",
         [] { platform::WriteFileAtomic("T.QBX", Records(5) + Records(5)); }, Records(5) + Records(5)},
        {"removed", [] { std::filesystem::remove("T.QBX"); }, std::nullopt},
        {"renamed", [] { std::filesystem::rename("T.QBX", "U.QBX"); }, std::nullopt},
    };
    for (const Case& c : cases) {
        OpenBoth(Records(5));
        A.Run("{PgUp}");
        c.Change();
        // The three scripts run one after another in the same A. The N in the last one gives up
        // the unsaved LOST so that F5 can go on to a new record.
        for (const char* keys : {"{C-F5}Y{Enter}", "{Home}LOST{F1}", "{F5}N{Enter}{Home}LOST{F1}"}) {
            A.Run(keys);
            // The text stops at "not" so that it fits the message for a save as well as the one
            // for a delete.
            EXPECT_TRUE(A.Showed("Datafile replaced or removed by another user - record not")) << c.What << keys;
            if (c.FileAfter) {
                EXPECT_EQ(File(), *c.FileAfter) << c.What << keys;
            } else {
                EXPECT_FALSE(std::filesystem::exists("T.QBX")) << c.What << keys;
            }
        }
        EXPECT_FALSE(A.records().RecordClean) << c.What;
        // Clears up after the renamed case; remove just returns false when there is no such file.
        std::filesystem::remove("U.QBX");
    }
}

TEST_F(SharedDatafile, AFileOfMoreRecordsThanTheLimitIsReadButNeverChanged) {
    // This constant hides the Records() helper inside the test, so the file is built by hand.
    // "R40000" fills the 6 characters of field 1 exactly.
    constexpr int Records = 40000;
    std::string records;
    records.reserve(Records * 10);
    for (int i = 1; i <= Records; ++i) records += Rec2("R" + std::to_string(i));
    OpenBoth(records);
    // An empty script: the warning has to come from the opening itself, without a key.
    A.Run("");
    EXPECT_TRUE(A.Showed("T holds 40000 records, more than 32,767: it can be read but not changed"));
    const char* note = "More than 32,767 records - this datafile cannot be changed";
    struct Case {
        const char* What;
        const char* Keys;
        const char* Told;
    };
    // The cases share one A. Each refused change stays on screen unsaved, so the later scripts
    // begin with F5 and N to drop it.
    const Case cases[] = {
        {"save the last record", "{PgUp}{Home}EDIT{F1}", note},
        {"save the first record", "{PgDn}{Home}EDIT{F1}", note},
        {"add a record", "{F5}N{Enter}{Home}NEW{F1}", note},
        {"delete the first record", "{F5}N{Enter}{PgDn}{C-F5}Y{Enter}", note},
        {"replace every record", "{F5}N{Enter}{S-F3}{Down}{Enter}{Enter}TOWN{Enter}{Esc}N{Enter}", note},
    };
    for (const Case& c : cases) {
        A.Run(c.Keys);
        EXPECT_TRUE(A.Showed(c.Told)) << c.What;
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both texts of 400,000 bytes on
        // a failure.
        EXPECT_TRUE(File() == records) << c.What << ": the file changed";
    }
    // Reading still reaches past 32,767, up to the last record.
    EXPECT_EQ(GetRecord(*A.P, 40000), Rec2("R40000"));
}

}  // namespace
}  // namespace vora
