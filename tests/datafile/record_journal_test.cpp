#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>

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

// The opening hands its read of the directory to the look for a journal:
// one there in another case is found in it, one made after it under the
// name as written is found by the fresh look at that name.
TEST_F(JournalTest, TheOpeningsReadOfTheDirectoryFindsEveryJournal) {
    for (const bool otherCase : {true, false}) {
        platform::WriteFileAtomic(Qbx, std::string(3 * WriteBlockBytes, 'o'));
        platform::File f(Qbx, platform::File::Mode::ReadWrite);
        platform::DirectoryListings opening;
        // The read as the opening makes it, before any journal is there.
        ASSERT_FALSE(platform::IsRegularFile((Dir / "T.CAL").string(), &opening));
        platform::InjectFault(platform::FileOp::Write, 2, EIO, false);
        EXPECT_THROW(RewriteStored(f, Journal, WriteBlockBytes - 2, "NEWREC"), platform::IoError);
        platform::ClearFaults();
        if (otherCase) {
            std::filesystem::rename(Journal, Dir / "t.qbj");
            opening.Forget();  // read again, as an opening after the kill would
            ASSERT_FALSE(platform::IsRegularFile((Dir / "T.CAL").string(), &opening));
        }
        ReplayJournal(f, Journal, 0, &opening);
        EXPECT_EQ(Stored().substr(WriteBlockBytes - 2, 6), "NEWREC") << otherCase;
        EXPECT_FALSE(platform::PathExists(Journal)) << otherCase;
    }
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

// The checksum fed in pieces is the checksum of the whole, and the whole's
// is the one journals were written with before (so that they still replay).
TEST(JournalChecksum, PiecesOfAnySizeGiveTheChecksumOfTheWhole) {
    std::string thousand;
    for (int i = 0; i < 1000; ++i) thousand += static_cast<char>('A' + i * 7 % 26);
    EXPECT_EQ(JournalChecksumOf(""), 0xdb7e60ab44dcc65bull);
    EXPECT_EQ(JournalChecksumOf("NEWREC"), 0x02fb66e938d20dd7ull);
    EXPECT_EQ(JournalChecksumOf(thousand), 0x0f3755ca92cbdf5cull);
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(random() % 300, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        JournalChecksum sum;
        for (size_t at = 0; at < bytes.size();) {
            const size_t n = std::min<size_t>(random() % 70, bytes.size() - at);
            sum.Feed(std::string_view(bytes).substr(at, n));
            at += n;
        }
        EXPECT_EQ(sum.Sum(), JournalChecksumOf(bytes)) << bytes.size();
    }
}

// A batch journal of the earlier form, each run whole after its own header
// line, is still replayed: two killed rewrites' journals, one after the other.
TEST_F(JournalTest, ABatchJournalOfTheWholeRunsFormIsStillReplayed) {
    const int L = 256;
    std::string journals;
    for (int64_t at : {int64_t{15} * L, int64_t{31} * L}) {
        platform::File f(Qbx, platform::File::Mode::ReadWrite);
        platform::InjectFault(platform::FileOp::Write, 2, EIO, false);  // killed after the journal
        EXPECT_THROW(RewriteStored(f, Journal, at, std::string(2 * L, at == 15 * L ? 'A' : 'B'), L), platform::IoError);
        platform::ClearFaults();
        journals += platform::ReadWholeFile(Journal).value();
    }
    ASSERT_TRUE(journals.starts_with("QBJ3 "));
    EXPECT_EQ(Stored(), std::string(3 * WriteBlockBytes, 'o'));
    platform::WriteFileAtomic(Journal, journals);
    platform::File f(Qbx, platform::File::Mode::ReadWrite);
    ReplayJournal(f, Journal, L);
    std::string want(3 * WriteBlockBytes, 'o');
    want.replace(15 * L, 2 * L, std::string(2 * L, 'A'));
    want.replace(31 * L, 2 * L, std::string(2 * L, 'B'));
    EXPECT_EQ(Stored(), want);
    EXPECT_FALSE(platform::PathExists(Journal));
}

// A batch journals only the bytes that change; committed, killed after its
// journal and replayed, or its journal torn, it leaves exactly what writing
// its runs whole would have left, or the old records.
struct JournalBatchTest : JournalTest {
    static constexpr int L = 37;  // records across block boundaries
    static constexpr int Records = 3000;
    std::string Old;
    struct Run {
        int64_t Offset;
        std::string Bytes;
        bool GivesBefore;
    };

    void Reset() {
        platform::File f(Qbx, platform::File::Mode::ReadWrite);  // the same file, as a journal names it
        f.WriteAt(0, Old.data(), Old.size());
    }
    // What writing each run whole, in turn, leaves.
    std::string Expected(const std::vector<Run>& runs) const {
        std::string file = Old;
        for (const Run& r : runs) file.replace(static_cast<size_t>(r.Offset), r.Bytes.size(), r.Bytes);
        return file;
    }
    // Adds the runs and commits; the number of journal writes made.
    int Commit(const std::vector<Run>& runs, int failingWrite = 0) {
        platform::File f(Qbx, platform::File::Mode::ReadWrite);
        JournalBatch batch(f, Journal, L);
        std::string shadow = Old;  // what the file holds as each run comes
        for (const Run& r : runs) {
            if (r.GivesBefore)
                batch.Add(r.Offset, shadow.substr(static_cast<size_t>(r.Offset), r.Bytes.size()), r.Bytes);
            else
                batch.Add(r.Offset, r.Bytes);
        }
        int journalWrites = 0;
        platform::WatchFileEvents([&](const platform::FileEvent& e) {
            if (e.Kind == platform::FileEventKind::Wrote && std::string_view(e.Path).ends_with(".QBJ")) ++journalWrites;
        });
        if (failingWrite > 0) platform::InjectFault(platform::FileOp::Write, failingWrite, EIO, false);
        try {
            batch.Commit();
        } catch (const platform::IoError&) {
            journalWrites = -1;
        }
        platform::WatchFileEvents(nullptr);
        platform::ClearFaults();
        return journalWrites;
    }
};

TEST_F(JournalBatchTest, EveryWayABatchEndsLeavesTheRunsWholeOrTheOldRecords) {
    std::mt19937 random(11);
    for (int i = 0; i < Records; ++i)
        for (int k = 0; k < L; ++k) Old += static_cast<char>('a' + (i * 31 + k * 7) % 26);
    auto record = [&](int n) { return Old.substr(static_cast<size_t>(n) * L, L); };
    auto run = [&](int first, int count, auto change, bool givesBefore) {
        std::string bytes;
        for (int n = first; n < first + count; ++n) {
            std::string r = record(n);
            change(r);
            bytes += r;
        }
        return Run{int64_t{first} * L, bytes, givesBefore};
    };
    auto field = [](std::string& r) { r.replace(20, 9, "NEWTOWN  "); };
    auto scattered = [&](std::string& r) {
        if (random() % 3 == 0) r[random() % L] = '#';
    };
    auto whole = [](std::string& r) { r.assign(L, 'W'); };
    auto ends = [](std::string& r) { r.front() = '<', r.back() = '>'; };
    auto none = [](std::string&) {};
    struct Case {
        const char* What;
        std::vector<Run> Runs;
        bool Sparse = false;  // each record changed in a few bytes together
    } cases[] = {
        {"one field of every record", {run(0, Records, field, true)}, true},
        {"one field, read from the file", {run(0, Records, field, false)}, true},
        {"scattered bytes in runs",
         {run(3, 500, scattered, true), run(900, 700, scattered, false), run(2999, 1, scattered, true)},
         true},
        {"whole records", {run(100, 2000, whole, true)}},
        {"the first and last byte of records", {run(0, 40, ends, true), run(41, 40, ends, false)}},
        {"a run changed again later", {run(10, 50, field, true), run(30, 50, whole, false)}},
        {"a later run putting back what an earlier one changed", {run(10, 50, field, true), run(30, 50, none, true)}},
        {"the same, read from the file", {run(10, 50, field, false), run(0, 40, none, false)}},
        {"nothing changed", {run(0, 100, none, true)}},
    };
    for (const Case& c : cases) {
        const std::string want = Expected(c.Runs);
        size_t changed = 0;
        for (size_t i = 0; i < want.size(); ++i) changed += want[i] != Old[i];
        Reset();
        const int journalWrites = Commit(c.Runs);
        EXPECT_EQ(Stored(), want) << c.What;
        EXPECT_FALSE(platform::PathExists(Journal)) << c.What;
        if (changed == 0) {
            EXPECT_EQ(journalWrites, 0) << c.What;
            continue;
        }
        // Killed at the first write over the records: the opening finishes it.
        Reset();
        EXPECT_EQ(Commit(c.Runs, journalWrites + 1), -1) << c.What;
        ASSERT_TRUE(platform::PathExists(Journal)) << c.What;
        const std::string journal = platform::ReadWholeFile(Journal).value();
        EXPECT_TRUE(journal.starts_with("QBJ4 ")) << c.What;
        // The unchanged bytes of the records are left out.
        if (c.Sparse) {
            size_t runBytes = 0;
            for (const Run& r : c.Runs) runBytes += r.Bytes.size();
            EXPECT_LT(journal.size(), runBytes * 2 / 3) << c.What;
        }
        EXPECT_EQ(Stored(), Old) << c.What;
        {
            platform::File f(Qbx, platform::File::Mode::ReadWrite);
            ReplayJournal(f, Journal, L);
        }
        EXPECT_EQ(Stored(), want) << c.What;
        EXPECT_FALSE(platform::PathExists(Journal)) << c.What;
        // A journal torn or changed, or not of this file or layout, changes nothing.
        struct Spoilt {
            const char* How;
            std::string Journal;
            int ReplayLength;
            bool Grow;
        } spoilt[] = {
            {"the header alone", journal.substr(0, 192), L, false},
            {"cut in the middle", journal.substr(0, journal.size() / 2), L, false},
            {"its last byte missing", journal.substr(0, journal.size() - 1), L, false},
            {"a byte more", journal + "x", L, false},
            {"a byte of it changed", [&] { std::string j = journal; j[j.size() - 3] ^= 1; return j; }(), L, false},
            {"another record length", journal, L + 1, false},
            {"the file grown since", journal, L, true},
        };
        for (const Spoilt& x : spoilt) {
            Reset();
            {
                platform::File f(Qbx, platform::File::Mode::ReadWrite);
                if (x.Grow) f.WriteAt(static_cast<int64_t>(Old.size()), std::string(L, 'g').data(), L);
                platform::File j(Journal, platform::File::Mode::CreateNew);
                j.WriteAt(0, x.Journal.data(), x.Journal.size());
                j.Close();
                ReplayJournal(f, Journal, x.ReplayLength);
                if (x.Grow) f.Truncate(static_cast<int64_t>(Old.size()));
            }
            EXPECT_FALSE(platform::PathExists(Journal)) << c.What << ", " << x.How;
            EXPECT_TRUE(Stored() == Old) << c.What << ", " << x.How;
        }
        {
            // Not known at the opening: replayed.
            Reset();
            platform::File f(Qbx, platform::File::Mode::ReadWrite);
            platform::File j(Journal, platform::File::Mode::CreateNew);
            j.WriteAt(0, journal.data(), journal.size());
            j.Close();
            ReplayJournal(f, Journal, 0);
        }
        EXPECT_EQ(Stored(), want) << c.What << ", the record length not known at the opening";
    }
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
