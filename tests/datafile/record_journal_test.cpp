#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "datafile/datafile_fixture.h"
#include "datafile/record_journal.h"
#include "platform/files.h"
#include "support/file_faults.h"
#include "support/temp_tree.h"

namespace vora {
namespace {

struct JournalTest : ::testing::Test {
    testing::TempTree Tree;
    std::filesystem::path Dir = Tree.Root();
    std::string Qbx, Journal;
    void SetUp() override {
        Qbx = (Dir / "T.QBX").string();
        Journal = JournalPath((Dir / "T").string());
        platform::WriteFileAtomic(Qbx, std::string(3 * WriteBlockBytes, 'o'));
    }
    std::string Stored() { return platform::ReadWholeFile(Qbx).value(); }
};

TEST_F(JournalTest, RewritesWithinAndAcrossBlocksLeaveNoJournal) {
    platform::File f(Qbx, platform::File::Mode::ReadWrite);
    RewriteStored(f, Journal, 10, "inside");
    RewriteStored(f, Journal, WriteBlockBytes - 3, "across");
    EXPECT_FALSE(platform::PathExists(Journal));
    std::string s = Stored();
    EXPECT_EQ(s.substr(10, 6), "inside");
    EXPECT_EQ(s.substr(WriteBlockBytes - 3, 6), "across");
    EXPECT_EQ(s.size(), static_cast<size_t>(3 * WriteBlockBytes));
}

TEST_F(JournalTest, AJournalLeftByAKillIsReplayedAtOpening) {
    // What a rewrite leaves when it is killed after the journal and before the record.
    platform::File f(Qbx, platform::File::Mode::ReadWrite);
    platform::InjectFault(platform::FileOp::Write, 2, EIO, false);  // the journal goes in, the record fails
    EXPECT_THROW(RewriteStored(f, Journal, WriteBlockBytes - 2, "NEWREC"), platform::IoError);
    platform::ClearFaults();
    ASSERT_TRUE(platform::PathExists(Journal));
    EXPECT_EQ(Stored().substr(WriteBlockBytes - 2, 6), "oooooo");
    ReplayJournal(f, Journal);
    EXPECT_EQ(Stored().substr(WriteBlockBytes - 2, 6), "NEWREC");
    EXPECT_FALSE(platform::PathExists(Journal));
}

TEST_F(JournalTest, TornOrForeignJournalsAreDroppedWithoutTouchingTheRecords) {
    platform::File f(Qbx, platform::File::Mode::ReadWrite);
    const std::string before = Stored();
    for (const std::string& junk : {std::string("QBJ1 4094 6 0000000000000000\r\nNEWREC"),  // wrong checksum
                                    std::string("QBJ1 4094 6 "),                           // cut short
                                    std::string("something else"), std::string()}) {
        platform::WriteFileAtomic(Journal, junk);
        ReplayJournal(f, Journal);
        EXPECT_FALSE(platform::PathExists(Journal)) << junk;
        EXPECT_EQ(Stored(), before) << junk;
    }
    ReplayJournal(f, Journal);  // no journal: nothing happens
    EXPECT_EQ(Stored(), before);
}

unsigned long long Fnv(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

// A journal as a hand (or another file's rewrite) might have made it.
std::string HandMade(int64_t offset, const std::string& bytes, int recordLength, platform::FileIdentity id,
                     int64_t size) {
    char header[256];
    std::snprintf(header, sizeof header, "QBJ2 %lld %zu %016llx %d %llu %llu %lld\r\n", static_cast<long long>(offset),
                  bytes.size(), Fnv(bytes), recordLength, static_cast<unsigned long long>(id.Device),
                  static_cast<unsigned long long>(id.Inode), static_cast<long long>(size));
    return header + bytes;
}

// The older form, which named only the rewrite.
std::string OldForm(int64_t offset, const std::string& bytes) {
    char header[96];
    std::snprintf(header, sizeof header, "QBJ1 %lld %zu %016llx\r\n", static_cast<long long>(offset), bytes.size(),
                  Fnv(bytes));
    return header + bytes;
}

// Only a journal written for this very file, at its size and in its record
// length, is replayed; anything else is removed and the file left alone.
TEST_F(JournalTest, AJournalIsReplayedOnlyIntoTheFileAndLayoutItNames) {
    const int64_t size = 3 * WriteBlockBytes;
    const int L = 256;  // records 16 and 17 lie across the first block boundary
    const std::string rec(2 * L, 'N');
    struct Case {
        const char* What;
        std::function<std::string(platform::FileIdentity)> Journal;
        int ReplayLength;
        bool Replayed;
    } cases[] = {
        {"its own", [&](auto id) { return HandMade(15 * L, rec, L, id, size); }, L, true},
        {"record length not known when written", [&](auto id) { return HandMade(15 * L, rec, 0, id, size); }, L, true},
        {"record length not known at opening", [&](auto id) { return HandMade(15 * L, rec, L, id, size); }, 0, true},
        {"another record length", [&](auto id) { return HandMade(15 * L, rec, L, id, size); }, L + 10, false},
        {"another file", [&](auto id) { return HandMade(15 * L, rec, L, {id.Device, id.Inode + 1}, size); }, L, false},
        {"another size", [&](auto id) { return HandMade(15 * L, rec, L, id, size - L); }, L, false},
        {"off a record start", [&](auto id) { return HandMade(15 * L + 3, rec, L, id, size); }, L, false},
        {"not whole records", [&](auto id) { return HandMade(15 * L, rec + "x", L, id, size); }, L, false},
        {"past the file", [&](auto id) { return HandMade(int64_t{2} << 30, rec, L, id, size); }, L, false},
        {"running past the end", [&](auto id) { return HandMade(size - L, rec, L, id, size); }, L, false},
        {"the older form", [&](auto) { return OldForm(15 * L, rec); }, L, false},
    };
    for (const Case& c : cases) {
        platform::WriteFileAtomic(Qbx, std::string(size, 'o'));
        platform::File f(Qbx, platform::File::Mode::ReadWrite);
        platform::WriteFileAtomic(Journal, c.Journal(f.Identity()));
        ReplayJournal(f, Journal, c.ReplayLength);
        EXPECT_FALSE(platform::PathExists(Journal)) << c.What;
        const std::string s = Stored();
        EXPECT_EQ(s.size(), static_cast<size_t>(size)) << c.What;
        EXPECT_EQ(s.substr(15 * L, rec.size()) == rec, c.Replayed) << c.What;
        if (!c.Replayed) {
            EXPECT_TRUE(s == std::string(size, 'o')) << c.What;
        }
    }
}

TEST_F(JournalTest, SettlingReplaysOrDiscardsTheJournalOfADatafile) {
    const std::string base = (Dir / "T").string();
    {
        platform::File f(Qbx, platform::File::Mode::ReadWrite);
        platform::InjectFault(platform::FileOp::Write, 2, EIO, false);  // killed after the journal
        EXPECT_THROW(RewriteStored(f, Journal, 15 * 256, std::string(512, 'N'), 256), platform::IoError);
        platform::ClearFaults();
    }
    SettleJournal(base, 256);
    EXPECT_FALSE(platform::PathExists(Journal));
    EXPECT_EQ(Stored().substr(15 * 256, 512), std::string(512, 'N'));

    // A journal without its RecordFile goes; none at all is no error.
    platform::WriteFileAtomic(Journal, "QBJ2 0 1 0 1 0 0 1\r\nx");
    std::filesystem::remove(Qbx);
    SettleJournal(base, 256);
    EXPECT_FALSE(platform::PathExists(Journal));
    EXPECT_NO_THROW(SettleJournal(base, 256));
}

// A save killed after its journal, then the datafile restructured to longer
// records before it is opened again: the old layout's bytes must not go in.
struct KilledSaveTest : testing::DatafileTest {};

TEST_F(KilledSaveTest, AJournalOfTheOldLayoutIsNotReplayedIntoARestructuredFile) {
    const std::vector<testing::FieldSpec> before = {{"NAME:", 200, 3, 5, ""}, {"CITY:", 65, 4, 5, ""}};
    const std::vector<testing::FieldSpec> after = {{"NAME:", 200, 3, 5, ""}, {"CITY:", 75, 4, 5, ""}};
    const std::string records = testing::Records(20, 265);
    Open(records, "", before);
    int n = 16;  // lies across the first block boundary, so the save is journalled
    platform::InjectFault(platform::FileOp::Write, 2, EIO, false);
    EXPECT_THROW(PutRecord(*P, std::string(265, 'N'), n), platform::IoError);
    platform::ClearFaults();
    CloseRecordFile(*P);
    ASSERT_TRUE(platform::PathExists("T.QBJ"));

    // The restructure writes the new RecordFile beside the old and puts it in place.
    std::string converted;
    for (int i = 0; i < 20; ++i) converted += records.substr(static_cast<size_t>(i) * 265, 265) + std::string(10, ' ');
    platform::WriteFileAtomic("T.QBX", converted);
    testing::WriteBytes("T.SCR", testing::ScreenFileText(after));
    LoadScreenFile(*P);
    OpenRecordFile(*P);
    const std::string stored = File();
    ASSERT_EQ(stored.size(), converted.size());
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(GetRecord(*P, i), converted.substr(static_cast<size_t>(i - 1) * 275, 275)) << i;
    EXPECT_FALSE(platform::PathExists("T.QBJ"));
    EXPECT_EQ(P->Records.NextRecordNumber, 21);
}

}  // namespace
}  // namespace vora
