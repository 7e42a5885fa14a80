// Alt-F8 killed at any moment leaves a datafile that opens with every
// record, in the old order or the new.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <random>
#include <thread>

#include "app/startup.h"
#include "datafile/design_switch.h"
#include "sort_fixture.h"
#include "support/headless_program.h"
#include "support/killed_child.h"
#include "support/temp_tree.h"

namespace vora {
namespace {

using testing::KeyedRecord;
using testing::ReadBytes;
using testing::WriteBytes;

constexpr int Records = 32767;

// Distinct keys in a scattered order: record i has the key i * 7919 mod 32768.
int KeyOf(int i) { return static_cast<int>((static_cast<long>(i) * 7919) % 32768); }

struct KillDuringSort : ::testing::Test, testing::HeadlessProgram {
    testing::TempTree Tree;
    std::filesystem::path Dir = Tree.Root();
    std::string OldQbx, NewQbx;

    void SetUp() override {
        Tree.Enter("");
        std::vector<int> byKey(32768, 0);
        for (int i = 1; i <= Records; ++i) {
            OldQbx += KeyedRecord(std::to_string(KeyOf(i)), i);
            byKey[static_cast<size_t>(KeyOf(i))] = i;
        }
        for (int k = 0; k < 32768; ++k)
            if (byKey[static_cast<size_t>(k)] != 0) NewQbx += KeyedRecord(std::to_string(k), byKey[static_cast<size_t>(k)]);
    }
    void TearDown() override { P.reset(); }
    void Reset() {
        Tree.Clear();
        WriteBytes("T.SCR", testing::ScreenFileText(testing::KeyedFields));
        WriteBytes("T.QBX", OldQbx);
    }
    // The child: the program opens T, and Alt-F8 sorts it on its first field.
    [[noreturn]] void SortInChild() {
        StartProgram("{F6}{A-F8}y{Enter}");  // F6: field 1 sorted ascending
        RunProgram(*P, "T");
        _exit(ReadBytes("T.QBX") == NewQbx ? 0 : 1);
    }
    // Runs the child, killed after `delay` unless it has ended (no delay: it
    // runs to its end). True when it ended by itself with the file sorted.
    bool RunChild(std::optional<std::chrono::microseconds> delay) {
        return testing::RunKilledChild([this] { SortInChild(); }, delay);
    }
    // Opens the datafile as data entry does; true when it is in the new order.
    bool ExpectWholeDatafile(int run) {
        StartProgram("");
        InitWindowing(*P);
        P->Settings.DatafileName = "T";
        EXPECT_TRUE(OpenDatafile(*P)) << "run " << run << ": the datafile does not open";
        EXPECT_EQ(P->Records.NextRecordNumber, Records + 1) << "run " << run;
        const std::string qbx = ReadBytes("T.QBX");
        EXPECT_TRUE(qbx == OldQbx || qbx == NewQbx) << "run " << run << ": records damaged or mixed";
        EXPECT_FALSE(platform::PathExists("T.QB$")) << "run " << run;
        EXPECT_FALSE(platform::PathExists(SwitchMarkerPath("T"))) << "run " << run;
        CloseAllFiles(*P);
        return qbx == NewQbx;
    }
};

TEST_F(KillDuringSort, DatafileAlwaysOpensWithEveryRecord) {
    Reset();
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunChild(std::nullopt)) << "an uninterrupted Alt-F8 sorts the file";
    auto full = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_TRUE(ExpectWholeDatafile(0));

    std::mt19937 random(1991);
    std::uniform_int_distribution<long> moment(0, full.count());
    int sorted = 0;
    for (int run = 1; run <= 24; ++run) {
        Reset();
        RunChild(std::chrono::microseconds(moment(random)));
        sorted += ExpectWholeDatafile(run);
        if (HasFailure()) return;
    }
    RecordProperty("runs_found_sorted", sorted);
}

}  // namespace
}  // namespace vora
