// Saving a changed design (which rewrites every record into the new layout)
// with the Nth file operation of each kind failing: afterwards the datafile
// opens with all its records, in the old layout or in the new one.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "datafile/screen_file.h"
#include "designer/save_design.h"
#include "integrity_fixture.h"
#include "platform/files.h"
#include "program/control.h"
#include "support/file_faults.h"
#include "support/headless_program.h"

namespace vora::integrity {
namespace {

struct Opened {
    int RecordLength = 0;
    std::vector<std::string> Records;
};

// Opens the datafile the way the program does (finishing or undoing an
// interrupted save) and reads its records at the length it now has.
Opened OpenAfterwards(const Datafile& df) {
    testing::HeadlessProgram h;
    h.StartProgram("");
    InitWindowing(*h.P);
    h.P->Settings.DatafileName = "T";
    Opened o;
    if (!LoadScreenFile(*h.P)) return o;  // the datafile does not open
    o.RecordLength = h.P->Fields.RecordLength;
    std::string bytes = ReadFile(df.Dir / "T.QBX");
    for (size_t off = 0; off + o.RecordLength <= bytes.size(); off += o.RecordLength)
        o.Records.push_back(bytes.substr(off, o.RecordLength));
    return o;
}

TEST(FaultInjection, SavingADesignLeavesTheOldLayoutOrTheNew) {
    using platform::FileOp;
    std::vector<std::string> widened;
    for (int i = 1; i <= 5; ++i) widened.push_back(Record(i) + std::string(5, ' '));
    int oldLayouts = 0, newLayouts = 0;
    for (FileOp kind : {FileOp::Open, FileOp::Read, FileOp::Write, FileOp::Truncate, FileOp::Rename}) {
        for (bool persistent : {false, true}) {
            for (int nth = 1; nth < 200; ++nth) {
                Datafile df(5);
                auto old = std::filesystem::current_path();
                std::filesystem::current_path(df.Dir);
                testing::HeadlessProgram h;
                h.StartProgram("n{Enter}n{Enter}n{Enter}");  // give up when asked to try again
                InitWindowing(*h.P);
                bool told = false;  // an error message was shown
                h.Console->OnWait([&told](const platform::Frame& f) {
                    told = told || platform::HeadlessConsole::ScreenText(f, false).find(
                                               " Disk space or Write error - nothing was changed.") != std::string::npos;
                });
                bool fired = false;
                try {
                    LoadDesign(*h.P, "T.SCR");
                    h.P->Fields.At(2).Width = 15;  // CITY: 10 -> 15
                    platform::ClearFaults();
                    platform::InjectFault(kind, nth, ENOSPC, persistent);
                    SaveDesign(*h.P, "T.SCR");
                } catch (const platform::ScriptEnded&) {
                }
                fired = platform::CountOps(kind) >= nth;
                platform::ClearFaults();
                Opened o = OpenAfterwards(df);
                std::filesystem::current_path(old);
                std::string where = "fault in op kind " + std::to_string(static_cast<int>(kind)) + " #" +
                                    std::to_string(nth) + (persistent ? " onwards" : " once");
                ++(o.RecordLength == 20 ? oldLayouts : newLayouts);
                if (o.RecordLength == 20) {
                    EXPECT_TRUE(told || !fired) << where << ": the failed save was not reported";
                    EXPECT_EQ(o.Records, df.Records()) << where;
                    EXPECT_EQ(o.Records.size(), 5u) << where;
                } else {
                    EXPECT_EQ(o.RecordLength, 25) << where << ": the datafile does not open in either layout";
                    EXPECT_EQ(o.Records, widened) << where;
                }
                if (!fired) break;
            }
        }
    }
    // Faults stopped some saves and the rest went through.
    EXPECT_GT(oldLayouts, 0);
    EXPECT_GT(newLayouts, 0);
    std::printf("design saves: %d left the old layout, %d the new\n", oldLayouts, newLayouts);
}

}  // namespace
}  // namespace vora::integrity
