#include <gtest/gtest.h>

#include <filesystem>

#include "datafile/record_journal.h"
#include "platform/files.h"
#include "support/file_faults.h"

namespace vora {
namespace {

struct JournalTest : ::testing::Test {
    std::filesystem::path dir;
    std::string qbx, journal;
    void SetUp() override {
        char tmpl[] = "/tmp/vora-journal-XXXXXX";
        dir = mkdtemp(tmpl);
        qbx = (dir / "T.QBX").string();
        journal = JournalPath((dir / "T").string());
        platform::WriteFileAtomic(qbx, std::string(3 * kWriteBlockBytes, 'o'));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Stored() { return platform::ReadWholeFile(qbx).value(); }
};

TEST_F(JournalTest, RewritesWithinAndAcrossBlocksLeaveNoJournal) {
    platform::File f(qbx, platform::File::Mode::ReadWrite);
    RewriteStored(f, journal, 10, "inside");
    RewriteStored(f, journal, kWriteBlockBytes - 3, "across");
    EXPECT_FALSE(platform::PathExists(journal));
    std::string s = Stored();
    EXPECT_EQ(s.substr(10, 6), "inside");
    EXPECT_EQ(s.substr(kWriteBlockBytes - 3, 6), "across");
    EXPECT_EQ(s.size(), static_cast<size_t>(3 * kWriteBlockBytes));
}

TEST_F(JournalTest, AJournalLeftByAKillIsReplayedAtOpening) {
    // What a rewrite leaves when it is killed after the journal and before the record.
    platform::File f(qbx, platform::File::Mode::ReadWrite);
    platform::InjectFault(platform::FileOp::Write, 2, EIO, false);  // the journal goes in, the record fails
    EXPECT_THROW(RewriteStored(f, journal, kWriteBlockBytes - 2, "NEWREC"), platform::IoError);
    platform::ClearFaults();
    ASSERT_TRUE(platform::PathExists(journal));
    EXPECT_EQ(Stored().substr(kWriteBlockBytes - 2, 6), "oooooo");
    ReplayJournal(f, journal);
    EXPECT_EQ(Stored().substr(kWriteBlockBytes - 2, 6), "NEWREC");
    EXPECT_FALSE(platform::PathExists(journal));
}

TEST_F(JournalTest, TornOrForeignJournalsAreDroppedWithoutTouchingTheRecords) {
    platform::File f(qbx, platform::File::Mode::ReadWrite);
    const std::string before = Stored();
    for (const std::string& junk : {std::string("QBJ1 4094 6 0000000000000000\r\nNEWREC"),  // wrong checksum
                                    std::string("QBJ1 4094 6 "),                           // cut short
                                    std::string("something else"), std::string()}) {
        platform::WriteFileAtomic(journal, junk);
        ReplayJournal(f, journal);
        EXPECT_FALSE(platform::PathExists(journal)) << junk;
        EXPECT_EQ(Stored(), before) << junk;
    }
    ReplayJournal(f, journal);  // no journal: nothing happens
    EXPECT_EQ(Stored(), before);
}

}  // namespace
}  // namespace vora
