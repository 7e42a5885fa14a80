// A restructuring killed at any moment leaves a datafile that opens with
// every record, in the old layout or in the new one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <thread>

#include "datafile/screen_file.h"
#include "designer/save_design.h"
#include "designer_fixture.h"
#include "program/control.h"
#include "support/killed_child.h"

namespace vora {
namespace {

// At 38 bytes a record the old file is 1,245,146 bytes, and at 47 the new one is 1,540,049, so
// converting takes long enough for a kill to land inside it.
constexpr int Records = 32767;

// Field('a', 7, 10) gives "a00007" and four blanks. The width must be at least 6, or resize cuts
// digits off. Record numbers up to 32767 fit the five digits, so no two records are alike and a
// lost, repeated or swapped one shows up in the comparison.
std::string Field(char tag, int n, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c%05d", tag, n);
    std::string s(buf);
    s.resize(static_cast<size_t>(width), ' ');
    return s;
}
// Old layout A:10 B:20 C:8; new layout C:8 A:14 B:20 D:5 (D new, blank).
std::string OldRecord(int n) { return Field('a', n, 10) + Field('b', n, 20) + Field('c', n, 8); }
std::string NewRecord(int n) {
    return Field('c', n, 8) + Field('a', n, 14) + Field('b', n, 20) + std::string(5, ' ');
}

struct KillDuringRestructure : testing::DesignerTest {
    std::string OldScr, OldQbx, NewQbx;

    void SetUp() override {
        DesignerTest::SetUp();
        OldScr = testing::ScrText(
            {"3500,\"K\",1,1,3", "\"A:\",10,3,1,\"\"", "\"B:\",20,4,1,\"\"", "\"C:\",8,5,1,\"\""});
        OldQbx.reserve(static_cast<size_t>(Records) * 38);
        NewQbx.reserve(static_cast<size_t>(Records) * 47);
        for (int n = 1; n <= Records; ++n) {
            OldQbx += OldRecord(n);
            NewQbx += NewRecord(n);
        }
    }
    // Starts a run from the old layout with nothing left over from the run before. Both streams
    // are temporaries, closed at the end of their statements, so the files are complete before the
    // child starts.
    void Reset() {
        Tree.Clear();
        std::ofstream("K.SCR", std::ios::binary) << OldScr;
        std::ofstream("K.QBX", std::ios::binary) << OldQbx;
    }
    // The child: load, change the layout, save.
    [[noreturn]] void SaveNewLayout() {
        Start("");
        LoadDesign(*P, "K.SCR");
        FieldTable& t = P->Fields;
        const char* names[] = {"", "C:", "A:", "B:", "D:"};
        // A source is the number of the old field whose bytes the new field takes: C: takes old
        // field 3, A: old 1 and B: old 2, while 0 gives D: none and leaves it blank. Index 0 is
        // unused, as fields count from 1.
        const int widths[] = {0, 8, 14, 20, 5}, sources[] = {0, 3, 1, 2, 0};
        t.FieldCount = 4;
        for (int i = 1; i <= 4; ++i) {
            t.At(i).Name = names[i];
            t.At(i).Width = widths[i];
            t.At(i).Row = 2 + i;
            t.At(i).Column = 1;
            P->Designer.SourceIndex[i] = sources[i];
        }
        // _exit ends the child without running destructors or exit handlers, so it does not clean
        // up the directory that the parent still has to check.
        _exit(SaveDesign(*P, "K.SCR") ? 0 : 1);
    }
    // Runs the child, killed after `delay` unless it has ended (no delay:
    // it runs to its end).
    bool RunChild(std::optional<std::chrono::microseconds> delay) {
        return testing::RunKilledChild([this] { SaveNewLayout(); }, delay);
    }
    // Opens the datafile as data entry does and checks every record.
    void ExpectWholeDatafile(int run) {
        Start("");
        P->Settings.DatafileName = "K";
        ASSERT_TRUE(LoadScreenFile(*P)) << "run " << run << ": the datafile does not open";
        const FieldTable& t = P->Fields;
        ASSERT_TRUE(t.FieldCount == 3 || t.FieldCount == 4) << "run " << run;
        const bool isNew = t.FieldCount == 4;
        // Read only after LoadScreenFile, because opening a datafile is what completes or undoes
        // an interrupted switch.
        const std::string qbx = Read("K.QBX");
        ASSERT_EQ(qbx.size(), static_cast<size_t>(Records) * static_cast<size_t>(t.RecordLength)) << "run " << run;
        // The field count picks the expected bytes, so a new layout over old records fails as
        // surely as damaged ones. Comparing inside EXPECT_TRUE keeps a failure from printing
        // megabytes of records.
        EXPECT_TRUE(qbx == (isNew ? NewQbx : OldQbx)) << "run " << run << ": records damaged";
        if (isNew) {
            EXPECT_EQ(t.At(1).Name, "C:");
        }
    }
};

TEST_F(KillDuringRestructure, DatafileAlwaysOpensWithEveryRecord) {
    Reset();
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunChild(std::nullopt));
    auto full = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    ExpectWholeDatafile(0);
    EXPECT_EQ(P->Fields.FieldCount, 4) << "an uninterrupted save puts the new layout in place";


    std::mt19937 random(12345);
    // The uninterrupted run sets the range, so the kills fall between the child's start and about
    // its normal end. The seed is fixed, but the delays still vary with the measured time.
    std::uniform_int_distribution<long> moment(0, full.count());
    int newLayouts = 0;
    for (int run = 1; run <= 24; ++run) {
        Reset();
        RunChild(std::chrono::microseconds(moment(random)));
        ExpectWholeDatafile(run);
        // A failed ASSERT inside ExpectWholeDatafile returns from that helper only, so the loop
        // has to stop itself.
        if (HasFatalFailure()) return;
        // P->Fields still holds the layout that ExpectWholeDatafile loaded. The count is recorded
        // and not checked, since it depends on timing.
        newLayouts += P->Fields.FieldCount == 4;
    }
    RecordProperty("runs_in_new_layout", newLayouts);
}

}  // namespace
}  // namespace vora
