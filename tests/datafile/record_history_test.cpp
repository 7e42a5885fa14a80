// The undo history keeps a change's bytes after as what changed in the
// bytes before: generated changes undone give the records as they were, byte
// for byte, and redone as they became, as whole copies of both would.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "datafile/datafile_fixture.h"
#include "datafile/record_history.h"

namespace vora {
namespace {

// Records of 100 bytes, so that they lie across blocks, and a long run is
// read back in more than one piece.
const std::vector<testing::FieldSpec> Fields = {{"NAME:", 60, 3, 5, ""}, {"CITY:", 40, 4, 5, ""}};
constexpr int L = 100;

struct HistoryTest : testing::DatafileTest {
    // Writes `after` over records from `first` on and records the change,
    // as a record write does.
    void Change(int first, const std::string& after) {
        const std::string before = File().substr(static_cast<size_t>(first - 1) * L, after.size());
        PutRecordRun(*P, first, after);
        RecordRun(*P, first, before, after, P->Records.NextRecordNumber, P->Records.NextRecordNumber);
    }
};

TEST_F(HistoryTest, GeneratedChangesUndoneAndRedoneGiveTheRecordsByteForByte) {
    const int count = 32000;
    std::string records;
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < L; ++k) records += static_cast<char>('a' + (i * 13 + k * 5) % 26);
    std::mt19937 random(5);
    // Record n's bytes as `change` leaves them.
    auto changed = [&](const std::string& file, int first, int n, const std::function<void(std::string&)>& change) {
        std::string bytes = file.substr(static_cast<size_t>(first - 1) * L, static_cast<size_t>(n) * L);
        for (int i = 0; i < n; ++i) {
            std::string r = bytes.substr(static_cast<size_t>(i) * L, L);
            change(r);
            bytes.replace(static_cast<size_t>(i) * L, L, r);
        }
        return bytes;
    };
    auto field = [](std::string& r) { r.replace(20, 7, "NEWTOWN"); };
    auto scattered = [&](std::string& r) {
        if (random() % 4 == 0) r[random() % L] = '#';
        if (random() % 9 == 0) r[random() % L] = '%';
    };
    auto whole = [](std::string& r) { r.assign(L, 'W'); };
    auto ends = [](std::string& r) { r.front() = '<', r.back() = '>'; };
    auto none = [](std::string&) {};
    struct Step {
        int First, Count;
        std::function<void(std::string&)> How;
    };
    struct Case {
        const char* What;
        std::vector<Step> Steps;  // the writes of one change, in turn
    } cases[] = {
        {"one field of every record, in runs that join", {{1, 12000, field}, {12001, 20000, field}}},
        {"whole records over more than one piece", {{5, 31000, whole}}},
        {"changes across the records' ends", {{100, 30000, ends}}},
        {"scattered bytes in runs apart", {{1, 500, scattered}, {700, 25000, scattered}, {31999, 2, scattered}}},
        {"one record written again", {{42, 1, field}, {42, 1, whole}}},
        {"one record written again, less changed", {{42, 1, whole}, {42, 1, scattered}}},
        {"nothing changed in part of a run", {{10, 100, none}, {110, 100, field}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Open(records, "", Fields);
        std::string file = records;
        {
            ChangeStep step(*P, "changed");
            for (const Step& s : c.Steps) {
                const std::string after = changed(file, s.First, s.Count, s.How);
                Change(s.First, after);
                file.replace(static_cast<size_t>(s.First - 1) * L, after.size(), after);
            }
        }
        ASSERT_TRUE(File() == file);
        EXPECT_EQ(UndoChange(*P).Result, UndoResult::Done);
        EXPECT_TRUE(File() == records);
        EXPECT_EQ(RedoChange(*P).Result, UndoResult::Done);
        EXPECT_TRUE(File() == file);
        EXPECT_EQ(UndoChange(*P).Result, UndoResult::Done);
        EXPECT_TRUE(File() == records);
        CloseRecordFile(*P);
    }
}

// An undo writes nothing when another copy changed a byte the change left
// alone, in any record it touched.
TEST_F(HistoryTest, AnUnchangedByteChangedSinceStopsTheUndo) {
    const std::string records = testing::Records(400, L);
    Open(records, "", Fields);
    std::string after = records.substr(0, 300 * L);
    for (int i = 0; i < 300; ++i) after.replace(static_cast<size_t>(i) * L + 20, 7, "NEWTOWN");
    {
        ChangeStep step(*P, "changed");
        Change(1, after);
    }
    // Another copy's edit of a byte the pass did not change, in record 250.
    platform::File other("T.QBX", platform::File::Mode::ReadWrite);
    other.WriteAt(249 * L + 2, "Z", 1);
    const std::string now = File();
    const UndoOutcome out = UndoChange(*P);
    EXPECT_EQ(out.Result, UndoResult::RecordChanged);
    EXPECT_EQ(out.Record, 250);
    EXPECT_TRUE(File() == now);
}

}  // namespace
}  // namespace vora
