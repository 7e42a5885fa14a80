// A journalled save killed before each of its file operations in turn, then
// the datafile restructured (Modify) and renamed: the records come out whole
// in the new layout under the new name, the saved record old or new, and no
// journal is left to damage a later datafile of either name.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "datafile/datafile_fixture.h"
#include "datafile/record_journal.h"
#include "designer/designer.h"
#include "designer/save_design.h"
#include "designer_fixture.h"
#include "support/file_faults.h"

namespace vora {
namespace {

constexpr int Records = 20;
constexpr int Saved = 16;  // lies across the first 4 KB boundary: its rewrite is journalled

std::string OldRecord(int n) {
    std::string r = "NAME" + std::to_string(n);
    r.resize(200, ' ');
    std::string c = "CITY" + std::to_string(n);
    c.resize(65, ' ');
    return r + c;
}
std::string SavedRecord() { return std::string(200, 'N') + OldRecord(Saved).substr(200); }

struct KilledJournalledSave : testing::DesignerTest {
    void Reset() {
        Tree.Clear();
        Write("K.SCR", testing::ScreenFileText({{"NAME:", 200, 3, 5, ""}, {"CITY:", 65, 4, 5, ""}}));
        std::string records;
        for (int n = 1; n <= Records; ++n) records += OldRecord(n);
        Write("K.QBX", records);
    }
    // The child saves record Saved and is killed just before its `step`th
    // file operation; true when it finished first.
    bool SaveKilledAt(int step) {
        const pid_t pid = fork();
        if (pid == 0) {
            Start("");
            P->Settings.DatafileName = "K";
            if (!LoadScreenFile(*P)) _exit(2);
            OpenRecordFile(*P);
            P->Records.CurrentRecord = Saved;
            LoadCurrentRecord(*P);
            SplitStoredRecord(*P);
            P->Fields.At(1).Value = std::string(200, 'N');
            platform::ClearFaults();
            platform::RunBeforeOp(step, [] { raise(SIGKILL); });
            _exit(StoreRecord(*P) == StoreResult::Stored ? 0 : 3);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "step " << step << ": the save failed";
        return WIFEXITED(status);
    }
};

TEST_F(KilledJournalledSave, ModifyAndRenameKeepEveryRecordAndLeaveNoJournal) {
    int steps = 0, journalsLeft = 0;
    for (int step = 1; step < 50; ++step) {
        Reset();
        const bool finished = SaveKilledAt(step);
        const bool journalLeft = Exists("K.QBJ");
        journalsLeft += journalLeft;

        // Modify: CITY 65 -> 75, records 265 -> 275 bytes.
        Start("");
        ASSERT_TRUE(LoadDesign(*P, "K.SCR"));
        P->Fields.At(2).Width = 75;
        ASSERT_TRUE(SaveDesign(*P, "K.SCR")) << "step " << step;
        Start("MOVED{Enter}");
        ASSERT_EQ(RenameDatafile(*P, "K"), "MOVED") << "step " << step;

        for (const char* left : {"K.SCR", "K.QBX", "K.QBJ", "K.OLD", "MOVED.QBJ"})
            EXPECT_FALSE(Exists(left)) << "step " << step << ": " << left << " left behind";
        EXPECT_TRUE(Exists("MOVED.OLD")) << "the previous ScreenFile goes with the datafile";
        const std::string stored = Read("MOVED.QBX");
        ASSERT_EQ(stored.size(), static_cast<size_t>(Records) * 275) << "step " << step;
        for (int n = 1; n <= Records; ++n) {
            const std::string r = stored.substr(static_cast<size_t>(n - 1) * 275, 275);
            const bool asOld = r == OldRecord(n) + std::string(10, ' ');
            const bool asSaved = n == Saved && r == SavedRecord() + std::string(10, ' ');
            EXPECT_TRUE(asOld || asSaved) << "step " << step << ": record " << n << " damaged"
                                          << (journalLeft ? " (a journal was left)" : "");
        }
        // A new datafile of the old name starts empty.
        Write("K.SCR", testing::ScreenFileText({{"NAME:", 200, 3, 5, ""}, {"CITY:", 65, 4, 5, ""}}));
        Start("");
        P->Settings.DatafileName = "K";
        ASSERT_TRUE(LoadScreenFile(*P));
        OpenRecordFile(*P);
        EXPECT_EQ(P->Records.NextRecordNumber, 1) << "step " << step;
        CloseRecordFile(*P);
        EXPECT_EQ(Read("K.QBX"), "") << "step " << step;
        steps = step;
        if (finished) break;
    }
    EXPECT_GE(steps, 4) << "the journalled save has at least its journal, record and removal steps";
    EXPECT_GE(journalsLeft, 2) << "kills after the journal was written leave it for Modify to settle";
}

}  // namespace
}  // namespace vora
