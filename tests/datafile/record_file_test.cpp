#include <gtest/gtest.h>

#include <functional>

#include <cerrno>

#include "datafile/datafile_fixture.h"
#include "program/control.h"
#include "record_view/record_screen.h"
#include "support/file_faults.h"

namespace vora {
namespace {

using testing::DatafileTest;
using testing::Records;

std::string Rec(std::string text) {
    text.resize(10, ' ');
    return text;
}

// Runs a routine that ends by returning to the top of the data entry loop.
template <class F>
void ExpectBackToTop(F&& f) {
    EXPECT_EQ(f(), Next::TopOfLoop) << "did not return to the top of the loop";
}

struct RecordFileTest : DatafileTest {};

TEST_F(RecordFileTest, CountingTrimsBlankTailAndPartialRecord) {
    struct Case {
        const char* What;
        std::string Bytes;
        int Next;
        size_t Size;
    } cases[] = {
        {"empty", "", 1, 0},
        {"blank and NUL tail", Records(2) + std::string(10, ' ') + std::string(10, '\0') + Rec(" \0 "), 3, 20},
        {"partial record", Records(2) + "\x1A" "abc", 3, 20},
        {"blank record inside counts", Records(1) + std::string(10, ' ') + Records(1), 4, 30},
        {"all blank", std::string(30, ' '), 1, 0},
    };
    for (const auto& c : cases) {
        Open(c.Bytes);
        EXPECT_EQ(P->Records.NextRecordNumber, c.Next) << c.What;
        EXPECT_EQ(File().size(), c.Size) << c.What;
    }
}

// The last record is read alone, then a blank tail is looked through in
// reads of about 64 KB from the end, so a long one is cut in few reads,
// wherever the last stored record lies.
TEST_F(RecordFileTest, ALongBlankTailIsCutInFewReads) {
    const int L = 7;
    const int perRead = 65536 / L;
    for (int blanks : {0, 1, perRead - 1, perRead, perRead + 1, 3 * perRead + 5}) {
        std::string tail;
        for (int i = 0; i < blanks * L; ++i) tail += i % 3 ? '\0' : ' ';
        testing::WriteBytes("C.QBX", std::string(L, 'a') + std::string(L, 'b') + tail + "xyz");
        platform::File f("C.QBX", platform::File::Mode::ReadWrite);
        platform::ClearFaults();
        EXPECT_EQ(CountRecords(f, L, true), 3) << blanks;
        EXPECT_EQ(f.Size(), 2 * L) << blanks;
        EXPECT_LE(platform::CountOps(platform::FileOp::Read), blanks == 0 ? 1 : blanks / perRead + 2) << blanks;
    }
}

// Records read in one go, a read of megabytes too (its pages made at once),
// hold the bytes of the file, and a count past the end stops at the last record.
TEST_F(RecordFileTest, RecordsReadInOneGoAreTheFilesBytes) {
    const std::string bytes = Records(150000);  // 1.5 MB
    Open(bytes);
    struct Case {
        int First, Count;
        size_t From, Size;
    } cases[] = {
        {1, 150000, 0, bytes.size()}, {1, 200000, 0, bytes.size()}, {2, 120000, 10, 1200000},
        {149999, 5, 1499980, 20},     {150001, 3, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadStoredRecords(*P, c.First, c.Count), bytes.substr(c.From, c.Size)) << c.First << " " << c.Count;
}

TEST_F(RecordFileTest, MissingRecordFileIsCreatedEmpty) {
    Make(testing::TwoFields, nullptr);
    LoadScreenFile(*P);
    OpenRecordFile(*P);
    EXPECT_EQ(P->Records.NextRecordNumber, 1);
    EXPECT_TRUE(platform::IsRegularFile("T.QBX"));
    EXPECT_EQ(GetRecord(*P, 1), "");
}

TEST_F(RecordFileTest, GetRecordReadsBlocksInTheDirectionOfTravel) {
    Open(Records(1000));  // 10-byte records: 409 in a block
    const RecordCache& c = P->Records.Cache;
    EXPECT_EQ(GetRecord(*P, 500), Rec("R500"));
    EXPECT_EQ(c.First, 500);
    EXPECT_EQ(c.Last, 908);
    EXPECT_EQ(GetRecord(*P, 499), Rec("R499"));  // moving backwards: the block ends at 499
    EXPECT_EQ(c.First, 91);
    EXPECT_EQ(c.Last, 499);
    EXPECT_EQ(GetRecord(*P, 995), Rec("R995"));  // near the end the block is moved back
    EXPECT_EQ(c.First, 592);
    EXPECT_EQ(c.Last, 1000);
    EXPECT_EQ(GetRecord(*P, 1), Rec("R1"));  // below the block but at the start of the file
    EXPECT_EQ(c.First, 1);
    EXPECT_EQ(GetRecord(*P, 1001), "");
    EXPECT_EQ(GetRecord(*P, 0), "");

    int reads = platform::CountOps(platform::FileOp::Read);
    for (int n = 1; n <= 409; ++n) GetRecord(*P, n);
    EXPECT_EQ(platform::CountOps(platform::FileOp::Read), reads);  // all from the cache
}

// A long pass in either direction reads ahead in growing blocks, never more
// than 64 KB, and a jump starts again at the 4 KB block.
TEST_F(RecordFileTest, ALongPassReadsAheadInGrowingBlocks) {
    const int count = 20000;  // 10-byte records: 409 in a 4 KB block
    Open(Records(count));
    const RecordCache& c = P->Records.Cache;
    size_t largest = 0;
    auto pass = [&](int from, int to, int step) {
        platform::ClearFaults();
        int wrong = 0;
        for (int n = from; n != to + step; n += step) {
            wrong += PeekRecord(*P, n) != Rec("R" + std::to_string(n));
            largest = std::max(largest, c.Bytes.size());
        }
        EXPECT_EQ(wrong, 0);
        return platform::CountOps(platform::FileOp::Read);
    };
    // 4 KB blocks alone would take 49 refills of two reads each (count and block).
    EXPECT_LE(pass(1, count, 1), 2 * 10);
    EXPECT_LE(pass(count, 1, -1), 2 * 10);
    EXPECT_LE(largest, 65536u);
    EXPECT_GT(largest, 4096u);

    EXPECT_EQ(PeekRecord(*P, 10000), Rec("R10000"));  // a jump
    EXPECT_EQ(c.Last - c.First + 1, 409);
}

// A pass that takes the records a block at a time gets each record once, in
// order, from the same reads as one that takes them one by one; a block is
// looked up afresh once the cache has expired.
TEST_F(RecordFileTest, APassByBlocksGetsEveryRecordFromTheSameReads) {
    const int count = 20000;
    Open(Records(count));
    ForgetCachedRecords(*P);
    platform::ClearFaults();
    std::string one;
    for (int n = 1; n <= count; ++n) one += PeekRecord(*P, n);
    const int oneReads = platform::CountOps(platform::FileOp::Read);

    ForgetCachedRecords(*P);
    platform::ClearFaults();
    std::string blocks;
    int taken = 0;
    for (int n = 1; n <= count; ++taken) {
        const std::string_view block = PeekRecords(*P, n);
        ASSERT_FALSE(block.empty()) << n;
        ASSERT_EQ(block.size() % 10, 0u) << n;
        blocks += block;
        n += static_cast<int>(block.size() / 10);
    }
    EXPECT_EQ(one, Records(count));
    EXPECT_EQ(blocks, one);
    EXPECT_EQ(platform::CountOps(platform::FileOp::Read), oneReads);
    EXPECT_LT(taken, 20);
    EXPECT_EQ(PeekRecords(*P, count + 1), "");
    EXPECT_EQ(PeekRecords(*P, 0), "");

    Open(Records(3));
    EXPECT_EQ(PeekRecords(*P, 2), Rec("R2") + Rec("R3"));
    testing::WriteBytes("T.QBX", Records(1) + Rec("OUTSIDE") + Records(3).substr(20));
    EXPECT_EQ(PeekRecords(*P, 2), Rec("R2") + Rec("R3"));  // still cached
    P->Clock.Advance(31);
    EXPECT_EQ(PeekRecords(*P, 2), Rec("OUTSIDE") + Rec("R3"));
}

// Another copy changes the file while a pass runs on by blocks: records it
// adds are reached, and a tail it leaves blank (the file's size as it was)
// is not passed, though blocks short of the tail take the count unread.
TEST_F(RecordFileTest, APassByBlocksSeesTheTailAnotherCopyChanges) {
    const int count = 20000;
    struct Case {
        const char* Name;
        std::function<void(platform::File&)> Change;
        int Last;  // the last record the pass gets
    } cases[] = {
        {"left as it was", [](platform::File&) {}, count},
        {"records added",
         [](platform::File& f) {
             const std::string added = Rec("NEW1") + Rec("NEW2");
             f.WriteAt(count * 10, added.data(), added.size());
         },
         count + 2},
        {"a blank tail in place",
         [](platform::File& f) { f.WriteAt((count - 3) * 10, std::string(30, ' ').data(), 30); }, count - 3},
        {"cut short", [](platform::File& f) { f.Truncate((count - 5) * 10); }, count - 5},
        {"cut within the blocks ahead", [](platform::File& f) { f.Truncate(6000 * 10); }, 6000},
    };
    for (const Case& c : cases) {
        Open(Records(count));
        ForgetCachedRecords(*P);
        platform::File other("T.QBX", platform::File::Mode::ReadWrite);
        int n = 1, last = 0;
        for (bool changed = false; n <= count + 5; changed = true) {
            if (changed && n > 1000 && n < 4000) c.Change(other);  // once, after the first block
            const std::string_view block = PeekRecords(*P, n);
            if (block.empty()) break;
            n += static_cast<int>(block.size() / 10);
            last = n - 1;
        }
        EXPECT_EQ(last, c.Last) << c.Name;
        EXPECT_EQ(P->Records.NextRecordNumber, c.Last + 1) << c.Name;
    }
}

TEST_F(RecordFileTest, OutsideChangesAreSeenAfterExpiryOrAWrite) {
    Open(Records(3));
    EXPECT_EQ(GetRecord(*P, 2), Rec("R2"));
    testing::WriteBytes("T.QBX", Records(1) + Rec("OUTSIDE") + Records(3).substr(20) + Rec("R4"));
    EXPECT_EQ(GetRecord(*P, 2), Rec("R2"));  // still cached
    P->Clock.Advance(30);
    EXPECT_EQ(GetRecord(*P, 2), Rec("R2"));
    P->Clock.Advance(1);
    EXPECT_EQ(GetRecord(*P, 2), Rec("OUTSIDE"));

    // A record appended from outside is counted by the next write.
    testing::WriteBytes("T.QBX", File() + Rec("R5"));
    EXPECT_EQ(P->Records.NextRecordNumber, 5);  // counted at the refill
    int n = 1;
    ASSERT_TRUE(PutRecord(*P, Rec("MINE"), n));
    EXPECT_EQ(P->Records.NextRecordNumber, 6);
}

TEST_F(RecordFileTest, PutRecordRewritesAppendsAndUpdatesTheCache) {
    Open(Records(3));
    GetRecord(*P, 1);
    int n = 2;
    ASSERT_TRUE(PutRecord(*P, Rec("TWO"), n));
    EXPECT_EQ(GetRecord(*P, 2), Rec("TWO"));
    EXPECT_EQ(File(), Records(1) + Rec("TWO") + Rec("R3"));

    // The new record goes right after the last non-blank one: a blank tail is cut first.
    testing::WriteBytes("T.QBX", File() + std::string(20, ' '));
    n = P->Records.NextRecordNumber;
    P->Fields.At(1).Value = "NEW   ";
    P->Fields.At(2).Value = "X   ";
    ASSERT_TRUE(PutRecord(*P, "", n));
    EXPECT_EQ(n, 4);
    EXPECT_EQ(File(), Records(1) + Rec("TWO") + Rec("R3") + Rec("NEW   X"));

    // A record string of the wrong length never spills into its neighbour.
    n = 1;
    ASSERT_TRUE(PutRecord(*P, "LONGER THAN TEN", n));
    EXPECT_EQ(File().substr(0, 20), Rec("LONGER THA") + Rec("TWO"));

    for (int bad : {0, -1, MaxRecords + 1}) {
        n = bad;
        EXPECT_FALSE(PutRecord(*P, Rec("BAD"), n)) << bad;
    }
    EXPECT_EQ(File().size(), 40u);
}

TEST_F(RecordFileTest, PutRecordRunRewritesConsecutiveRecordsAfterARecount) {
    Open(Records(5));
    EXPECT_EQ(GetRecord(*P, 4), Rec("R4"));  // the whole file is one cached block
    // Another copy appended a record and left a blank one behind it.
    testing::WriteBytes("T.QBX", File() + Rec("R6") + std::string(10, ' '));
    PutRecordRun(*P, 2, Rec("TWO") + Rec("THREE") + Rec("FOUR"));
    EXPECT_EQ(File(), Records(1) + Rec("TWO") + Rec("THREE") + Rec("FOUR") + Rec("R5") + Rec("R6"));
    EXPECT_EQ(P->Records.NextRecordNumber, 7);
    for (int n : {2, 3, 4}) EXPECT_EQ(GetRecord(*P, n), File().substr((n - 1) * 10, 10)) << n;

    platform::InjectFault(platform::FileOp::Write, 1, ENOSPC, false);
    EXPECT_THROW(PutRecordRun(*P, 1, Rec("X") + Rec("Y")), platform::IoError);
    EXPECT_EQ(GetRecord(*P, 1), Rec("R1"));  // nothing written, nothing cached
    EXPECT_EQ(File().substr(0, 20), Rec("R1") + Rec("TWO"));
}

TEST_F(RecordFileTest, FailedAppendLeavesNoPartialRecord) {
    Open(Records(2), "{Enter}");
    platform::InjectFault(platform::FileOp::Write, 1, ENOSPC, false);
    P->Records.CurrentRecord = P->Records.NextRecordNumber;
    P->Fields.At(1).Value = "LOST  ";
    EXPECT_FALSE(SaveRecord(*P));
    EXPECT_EQ(File(), Records(2));
    EXPECT_FALSE(P->Records.RecordClean);  // still unsaved on screen
    EXPECT_EQ(P->Records.CurrentRecord, 3);
    EXPECT_EQ(P->Records.NextRecordNumber, 3);
    EXPECT_EQ(P->Fields.At(1).Value, "LOST  ");
    // The message box was shown and answered.
    EXPECT_TRUE(Console->Finished());
}

TEST_F(RecordFileTest, SaveNewThenExisting) {
    Open(Records(2));
    RecordState& r = P->Records;
    r.CurrentRecord = r.NextRecordNumber;
    P->Fields.At(1).Value = "THIRD ";
    ASSERT_TRUE(SaveRecord(*P));
    EXPECT_EQ(r.CurrentRecord, 3);
    EXPECT_EQ(r.NextRecordNumber, 4);
    EXPECT_EQ(r.StoredRecord, Rec("THIRD "));
    EXPECT_TRUE(r.RecordClean);
    P->Fields.At(2).Value = "ZZZZ";
    ASSERT_TRUE(SaveRecord(*P));
    EXPECT_EQ(File(), Records(2) + Rec("THIRD ZZZZ"));
    EXPECT_EQ(r.NextRecordNumber, 4);
    EXPECT_EQ(TextAt(*P, 11, 1, 80).find("Saving record..."), std::string::npos);  // notice closed
}

TEST_F(RecordFileTest, RecordLimitNeverOverwritesAStoredRecord) {
    Open(Records(MaxRecords - 1), "{Enter}{Enter}");
    RecordState& r = P->Records;
    r.CurrentRecord = r.NextRecordNumber;
    P->Fields.At(1).Value = "LAST  ";
    ASSERT_TRUE(SaveRecord(*P));  // the 32,767th record: saved, and the limit shown
    EXPECT_EQ(r.CurrentRecord, MaxRecords);
    const std::string full = File();
    EXPECT_EQ(full.size(), static_cast<size_t>(MaxRecords) * 10);

    r.CurrentRecord = r.NextRecordNumber;
    P->Fields.At(1).Value = "EXTRA ";
    EXPECT_FALSE(SaveRecord(*P));
    EXPECT_EQ(File(), full);
    EXPECT_FALSE(r.RecordClean);
    EXPECT_EQ(r.CurrentRecord, MaxRecords + 1);
    EXPECT_TRUE(Console->Finished());  // both messages were shown
}

TEST_F(RecordFileTest, SplitRecordSetsValuesAndCalculationFlags) {
    Open("");
    P->Fields.At(2).Calculation = std::string("X\0", 2);
    SplitRecord(*P, Rec("ABCDEFGHIJ"));
    EXPECT_EQ(P->Fields.At(1).Value, "ABCDEF");
    EXPECT_EQ(P->Fields.At(2).Value, "GHIJ");
    EXPECT_EQ(P->Fields.At(1).CalcOff, 0);
    EXPECT_EQ(P->Fields.At(2).CalcOff, 1);
    SplitRecord(*P, "");
    EXPECT_EQ(P->Fields.At(1).Value, "      ");
    EXPECT_EQ(P->Fields.At(2).CalcOff, 0);
    SplitRecord(*P, "ABC");  // a short record from outside: padded, never read past its end
    EXPECT_EQ(P->Fields.At(1).Value, "ABC   ");
    EXPECT_EQ(P->Fields.At(2).Value, "    ");
}

// A field the record holds whole is copied over the old value in place; one
// it holds in part or not at all is padded: for a record of every length, over
// old values shorter and longer than their fields, each value is the field's
// part of the record and blanks after it.
TEST_F(RecordFileTest, SplitRecordOfEveryLengthOverOldValuesOfAnyLength) {
    Open("");
    const std::string full = "ABCDEFGHIJKL";
    for (size_t length = 1; length <= full.size(); ++length)
        for (const size_t old : {0, 3, 6, 20}) {
            SCOPED_TRACE(::testing::Message() << length << " bytes over values of " << old);
            for (FieldDef& f : P->Fields.Fields()) f.Value.assign(old, '*');
            const std::string record = full.substr(0, length);
            SplitRecord(*P, record);
            size_t pos = 0;
            for (const FieldDef& f : P->Fields.Fields()) {
                const size_t w = static_cast<size_t>(f.Width);
                std::string expected = pos < record.size() ? record.substr(pos, w) : "";
                expected.resize(w, ' ');
                EXPECT_EQ(f.Value, expected);
                pos += w;
            }
        }
}

// Values of every width up to past the longest short copy, over old values
// of other lengths, each the bytes of its own field and no other.
TEST_F(RecordFileTest, SplitRecordCopiesValuesOfEveryWidth) {
    Open("");
    FieldTable& t = P->Fields;
    const int count = 40;
    t.Resize(count);
    t.FieldCount = count;
    std::string record;
    for (int i = 1; i <= count; ++i) {
        FieldDef& f = t.At(i);
        f.Width = (i * 7) % 41;  // 0 to 40, in no order
        f.Value.assign(static_cast<size_t>(i % 5) * 9, '*');
        for (int c = 0; c < f.Width; ++c) record += static_cast<char>('!' + (i + c) % 90);
    }
    SplitRecord(*P, record);
    size_t pos = 0;
    for (const FieldDef& f : t.Fields()) {
        const size_t w = static_cast<size_t>(f.Width);
        EXPECT_EQ(f.Value, record.substr(pos, w)) << "width " << w;
        pos += w;
    }
}

TEST_F(RecordFileTest, NextAndPreviousWrapAround) {
    Open(Records(3));
    RecordState& r = P->Records;
    struct Step {
        bool Next;
        int Expect;
    } steps[] = {{true, 1}, {true, 2}, {true, 3}, {true, 1}, {false, 3}, {false, 2}};
    for (const auto& s : steps) {
        ExpectBackToTop([&] { return s.Next ? NextRecord(*P) : PrevRecord(*P); });
        EXPECT_EQ(r.CurrentRecord, s.Expect);
        EXPECT_EQ(P->Fields.At(1).Value, Rec("R" + std::to_string(s.Expect)).substr(0, 6));
        EXPECT_EQ(TextAt(*P, 25, 73, 3), " " + std::to_string(s.Expect) + " ");
    }
}

TEST_F(RecordFileTest, ShowRecordKeepsEditsOfTheShownRecord) {
    Open(Records(3));
    ExpectBackToTop([&] { return NextRecord(*P); });
    P->Fields.At(1).Value = "EDITED";
    ShowRecord(*P);
    EXPECT_EQ(P->Fields.At(1).Value, "EDITED");
    P->Records.ShownRecord = 0;
    ShowRecord(*P);
    EXPECT_EQ(P->Fields.At(1).Value, "R1    ");
}

struct DeleteCase {
    const char* What;
    int Current;
    std::string File;  // after the delete
    int Shown;         // record shown afterwards
};

TEST_F(RecordFileTest, DeleteMovesTheLastRecordIntoTheGap) {
    DeleteCase cases[] = {
        {"middle", 3, Records(2) + Rec("R10") + Records(9).substr(30), 3},
        {"last", 10, Records(9), 1},
        {"first", 1, Rec("R10") + Records(9).substr(10), 1},
    };
    for (const auto& c : cases) {
        Open(Records(10));
        P->Macros.Playing = true;  // the remembered answer decides
        P->Entry.LastAnswer = "Y";
        P->Records.CurrentRecord = c.Current;
        LoadCurrentRecord(*P);  // the record shown is the one deleted
        DeleteRecord(*P);
        ExpectBackToTop([&] { return NextRecord(*P); });
        EXPECT_EQ(File(), c.File) << c.What;
        EXPECT_EQ(P->Records.NextRecordNumber, 10) << c.What;
        EXPECT_EQ(P->Records.CurrentRecord, c.Shown) << c.What;
    }
}

TEST_F(RecordFileTest, DeclinedDeleteLeavesTheRecordAsItIs) {
    Open(Records(4), "{Enter}");
    P->Records.CurrentRecord = 2;
    EXPECT_FALSE(DeleteRecord(*P));  // the preset answer "N"
    EXPECT_EQ(P->Entry.LastAnswer, "N");
    EXPECT_EQ(P->Records.CurrentRecord, 2);
    EXPECT_EQ(File(), Records(4));
}

TEST_F(RecordFileTest, InterruptedDeleteNeverLosesARecord) {
    Open(Records(5), "{Enter}");
    P->Macros.Playing = true;
    P->Entry.LastAnswer = "Y";
    P->Records.CurrentRecord = 2;
    LoadCurrentRecord(*P);
    platform::InjectFault(platform::FileOp::Write, 2, EIO, false);  // the second write fails
    DeleteRecord(*P);
    EXPECT_TRUE(Console->Finished()) << "the write error is shown";
    const std::string f = File();
    for (int i : {1, 3, 4, 5}) EXPECT_NE(f.find(Rec("R" + std::to_string(i))), std::string::npos) << i;
}

}  // namespace
}  // namespace vora
