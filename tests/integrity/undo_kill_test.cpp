// The real program making changes and undoing them with Ctrl-U, killed with
// SIGKILL at random moments: afterwards every record must be as it was or
// as the change made it, and the undo run to its end gives the file back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>

#include "integrity_fixture.h"
#include "support/killed_child.h"

namespace vora::integrity {
namespace {

constexpr int Records = 20000;

void RunAndKill(const Datafile& df, const std::string& keys, std::optional<std::chrono::microseconds> delay) {
    std::ofstream(df.Dir / "keys.txt", std::ios::binary) << keys;
    testing::RunKilledProgram(VORA_BINARY, {"vora", "--keys", "keys.txt", "T"}, delay, df.Dir.string());
}

struct UndoKillCase {
    const char* Name;
    std::string Keys;
    // True when the records are a state the change and its undo may leave.
    std::function<bool(const std::vector<std::string>&)> Sound;
};

// Every record as it was or as `change` makes it.
bool OldOrNew(const std::vector<std::string>& records, const std::function<std::string(int)>& change) {
    if (records.size() != static_cast<size_t>(Records)) return false;
    for (size_t i = 0; i < records.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        if (records[i] != Record(n) && records[i] != change(n)) return false;
    }
    return true;
}

std::vector<UndoKillCase> Cases() {
    return {
        {"a replace pass undone", "{S-F3}{Down}{Enter}{Enter}TOWN{Enter}{Esc}N{Enter}{C-U}",
         [](const std::vector<std::string>& r) {
             return OldOrNew(r, [](int i) { return Field("NAME" + std::to_string(i)) + Field("TOWN"); });
         }},
        {"edits undone one after another", "{PgDn}" + Repeat("Z{F1}{PgDn}", 200) + Repeat("{C-U}", 200),
         [](const std::vector<std::string>& r) {
             return OldOrNew(r, [](int i) { return "Z" + Record(i).substr(1); });
         }},
        // A delete moves the last record into the gap; its undo puts it back
        // at the end first: the record is there once or twice, never lost.
        {"deletes undone", "{PgDn}" + Repeat("{C-F5}Y{Enter}{C-U}", 100),
         [](const std::vector<std::string>& r) {
             const std::string first = Record(1), last = Record(Records);
             if (r.size() < static_cast<size_t>(Records - 1) || r.size() > static_cast<size_t>(Records)) return false;
             for (size_t i = 1; i + 1 < static_cast<size_t>(Records); ++i)
                 if (r[i] != Record(static_cast<int>(i) + 1)) return false;
             if (r.size() == static_cast<size_t>(Records)) return (r[0] == first || r[0] == last) && r.back() == last;
             return r[0] == last;
         }},
    };
}

TEST(UndoKill, EveryRecordIsOldOrNewAfterAKillDuringAnUndo) {
    std::mt19937 rng(20270101);
    for (const UndoKillCase& c : Cases()) {
        Datafile timing(Records);
        const auto start = std::chrono::steady_clock::now();
        RunAndKill(timing, c.Keys, std::nullopt);
        const auto full =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        std::vector<std::string> original;
        for (int i = 1; i <= Records; ++i) original.push_back(Record(i));
        EXPECT_EQ(timing.Records(), original) << c.Name << ": the undo did not give the records back";
        std::uniform_int_distribution<long> when(0, std::max<long>(full.count(), 1000));
        for (int run = 0; run < 20; ++run) {
            Datafile df(Records);
            const auto delay = std::chrono::microseconds(when(rng));
            RunAndKill(df, c.Keys, delay);
            RunAndKill(df, "", std::nullopt);  // opening finishes an interrupted rewrite
            EXPECT_TRUE(c.Sound(df.Records())) << c.Name << ", killed after " << delay.count() << " us";
        }
    }
}

}  // namespace
}  // namespace vora::integrity
