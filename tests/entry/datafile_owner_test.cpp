// Copies of the program (and batch commands) writing one datafile while
// another copy restructures, sorts, designs or creates it: each write takes
// its turn through the datafile's lock and checks, holding it, that the files
// and layout it has are the ones on disk. A copy is stopped at a chosen step
// through the file observer seam, never by timing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "designer/save_design.h"
#include "entry/entry_commands.h"
#include "entry/two_copies_fixture.h"
#include "interchange/batch.h"
#include "sort/sort.h"
#include "support/paused_child.h"
#include "ui/keys.h"

namespace vora {
namespace {

using platform::FileEventKind;
using testing::At;
using testing::PausedChild;
using testing::Rec2;

constexpr const char* Replaced = "Datafile replaced or removed by another user";

struct DatafileOwnerTest : testing::TwoCopiesTest {
    // Records "R1".."Rn" in T, in descending order of their names' numbers
    // so that a sort moves them.
    std::string Descending(int n) {
        std::string s;
        for (int i = n; i >= 1; --i) s += Rec2("R" + std::to_string(i), "C");
        return s;
    }
    void Write(const std::string& records) {
        testing::WriteBytes("T.SCR", testing::ScreenFileText(testing::TwoFields));
        testing::WriteBytes("T.QBX", records);
    }
    // The records of T as a fresh copy opens them, and its record length.
    std::vector<std::string> Opened(int* length = nullptr) {
        testing::Copy c;
        EXPECT_TRUE(c.Open());
        std::vector<std::string> out;
        for (int n = 1; n < c.P->Records.NextRecordNumber; ++n) out.push_back(GetRecord(*c.P, n));
        if (length) *length = c.P->Fields.RecordLength;
        return out;
    }
    std::set<std::string> Names(const std::vector<std::string>& records) {
        std::set<std::string> names;
        for (const std::string& r : records) names.insert(r.substr(0, r.find(' ')));
        return names;
    }
};

// Widens CITY of T by one in a designer of its own: true when saved.
bool ModifyT(const std::string& keys = "") {
    testing::HeadlessProgram designer;
    designer.StartProgram(keys);
    InitWindowing(*designer.P);
    if (!LoadDesign(*designer.P, "T.SCR")) return false;
    designer.P->Fields.At(2).Width += 1;
    try {
        return SaveDesign(*designer.P, "T.SCR");
    } catch (const platform::ScriptEnded&) {
        return false;
    }
}

// Sorts T on NAME in a copy of its own (Alt-F8, answered yes).
bool SortT() {
    testing::Copy c;
    if (!c.Open()) return false;
    c.P->Report.ActiveSort = c.P->Report.ChosenSort = {1, true};
    std::vector<platform::ScriptStep> steps;
    platform::ScriptError err;
    platform::ParseKeyScript("y{Enter}", steps, err);
    c.Console->AddSteps(steps);
    try {
        return DispatchCommand(*c.P, key::AltF8) == Next::OpenOther;
    } catch (const platform::ScriptEnded&) {
        return false;
    }
}

std::string Lines(const std::string& prefix, int count) {
    std::string s;
    for (int i = 1; i <= count; ++i) s += "\"" + prefix + std::to_string(i) + "\",\"X\"\r\n";
    return s;
}

// A copy that opened T before another copy restructured or sorted it does
// not sort its old picture of the file over the new one.
TEST_F(DatafileOwnerTest, ASortOfAFileReplacedSinceItWasOpenedIsRefused) {
    struct Case {
        const char* What;
        std::function<void()> Meanwhile;
        int Length;  // of the records the file must keep
        int Count;
    } cases[] = {
        {"restructured", [] { ASSERT_TRUE(ModifyT()); }, 11, 10},
        {"sorted and a record added",
         [this] {
             ASSERT_TRUE(SortT());
             B.Open();
             B.Run("{F5}{Home}ADDED{F1}");
         },
         10, 11},
    };
    for (const Case& c : cases) {
        Write(Descending(10));
        ASSERT_TRUE(A.Open());
        c.Meanwhile();
        std::vector<std::string> before;
        int length = 0;
        before = Opened(&length);
        A.P->Report.ActiveSort = A.P->Report.ChosenSort = {1, false};
        A.Run("{A-F8}y{Enter}");
        EXPECT_TRUE(A.Showed(std::string(Replaced) + " - datafile not sorted")) << c.What;
        EXPECT_EQ(Opened(&length), before) << c.What << ": the other copy's file was written over";
        EXPECT_EQ(length, c.Length) << c.What;
        EXPECT_EQ(before.size(), static_cast<size_t>(c.Count)) << c.What;
        A.P.reset();
        B.P.reset();
    }
}

// Opening a datafile (a batch export here) while another copy is between
// writing its new files and switching them in waits for the switch, instead
// of settling it as an interrupted one under the writer.
TEST_F(DatafileOwnerTest, OpeningWaitsForARestructureOrSortInProgress) {
    struct Case {
        const char* What;
        bool (*Rewrite)();
        int Length;
        bool Sorted;
    } cases[] = {
        {"Modify", [] { return ModifyT(); }, 11, false},
        {"sort", [] { return SortT(); }, 10, true},
    };
    for (const Case& c : cases) {
        Write(Descending(300));
        PausedChild writer, reader;
        ASSERT_TRUE(writer.Start(At(FileEventKind::Wrote, "T.QB$"), [&] { return c.Rewrite() ? 0 : 1; }));
        ASSERT_TRUE(writer.WaitStopped()) << c.What;
        ASSERT_TRUE(reader.Start(At(FileEventKind::Waiting, "T.LCK"), [] {
            std::ostringstream out, err;
            if (ExportCommandLine("T", "", platform::Charset::Cp437, out, err) != 0) return 1;
            const std::string text = out.str();
            return std::count(text.begin(), text.end(), '\n') == 300 ? 0 : 2;
        }));
        EXPECT_TRUE(reader.WaitStopped()) << c.What << ": the opening did not wait for the lock";
        reader.Release();
        writer.Release();
        EXPECT_EQ(writer.Wait(), 0) << c.What;
        EXPECT_EQ(reader.Wait(), 0) << c.What;
        int length = 0;
        const std::vector<std::string> records = Opened(&length);
        EXPECT_EQ(length, c.Length) << c.What;
        ASSERT_EQ(records.size(), 300u) << c.What;
        EXPECT_EQ(Names(records).size(), 300u) << c.What;
        if (c.Sorted) {
            EXPECT_EQ(records.front().substr(0, 3), "R1 ") << c.What;
        }
        for (const char* leftover : {"T.QB$", "T.SC$", "T.CA$", "T.SW$"})
            EXPECT_FALSE(std::filesystem::exists(leftover)) << c.What << ": " << leftover;
    }
}

// Two copies in the designer: the second save finds the design on disk is
// no longer the one it loaded, and saves nothing.
TEST_F(DatafileOwnerTest, TheSecondOfTwoDesignersSavesNothing) {
    Write(Descending(10));
    testing::HeadlessProgram first, second;
    first.StartProgram("");
    second.StartProgram("{Enter}");
    for (auto* d : {&first, &second}) {
        InitWindowing(*d->P);
        ASSERT_TRUE(LoadDesign(*d->P, "T.SCR"));
    }
    std::string shown;
    second.Console->OnWait([&](const platform::Frame& f) { shown += platform::HeadlessConsole::ScreenText(f, false); });
    first.P->Fields.At(1).Width += 2;
    ASSERT_TRUE(SaveDesign(*first.P, "T.SCR"));
    second.P->Fields.At(2).Width += 1;
    EXPECT_FALSE(SaveDesign(*second.P, "T.SCR"));
    EXPECT_NE(shown.find(std::string(Replaced) + " - design not saved"), std::string::npos);
    int length = 0;
    const std::vector<std::string> records = Opened(&length);
    EXPECT_EQ(length, 12);
    ASSERT_EQ(records.size(), 10u);
    EXPECT_EQ(records[0], "R10     C   ");
    // A macro stored in between changes nothing of the design: the save goes ahead.
    testing::HeadlessProgram third;
    third.StartProgram("");
    InitWindowing(*third.P);
    ASSERT_TRUE(LoadDesign(*third.P, "T.SCR"));
    A.Open();
    A.Run("{C-F9}{A-A}Names{Enter}x{C-F9}");
    third.P->Fields.At(2).Width += 1;
    EXPECT_TRUE(SaveDesign(*third.P, "T.SCR"));
    Opened(&length);
    EXPECT_EQ(length, 13);
}

// `vora --import` into a datafile another copy is sorting: the imported
// lines go into the sorted file, never into the one left behind.
TEST_F(DatafileOwnerTest, AnImportDuringASortGoesIntoTheSortedFile) {
    Write(Descending(300));
    testing::WriteBytes("in.csv", Lines("IMP", 5));
    PausedChild sorter, importer;
    ASSERT_TRUE(sorter.Start(At(FileEventKind::Wrote, "T.QB$"), [] { return SortT() ? 0 : 1; }));
    ASSERT_TRUE(sorter.WaitStopped());
    ASSERT_TRUE(importer.Start(At(FileEventKind::Waiting, "T.LCK"), [] {
        std::istringstream in;
        std::ostringstream err;
        return ImportCommandLine("in.csv", "T", false, in, err);
    }));
    EXPECT_TRUE(importer.WaitStopped()) << "the import did not wait for the lock";
    importer.Release();
    sorter.Release();
    EXPECT_EQ(sorter.Wait(), 0);
    EXPECT_EQ(importer.Wait(), 0);
    const std::vector<std::string> records = Opened();
    ASSERT_EQ(records.size(), 305u);
    EXPECT_EQ(records.front().substr(0, 3), "R1 ");
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(Names(records).count("IMP" + std::to_string(i))) << i;
}

// Two imports building one new datafile at once: the second waits, finds
// the datafile made, and adds its lines to it.
TEST_F(DatafileOwnerTest, TwoImportsMakingOneNewDatafileKeepBoth) {
    testing::WriteBytes("one.csv", Lines("ONE", 200));
    testing::WriteBytes("two.csv", Lines("TWO", 3));
    PausedChild first, second;
    auto import = [](const char* file) {
        return [file] {
            std::istringstream in;
            std::ostringstream err;
            return ImportCommandLine(file, "NEW", false, in, err);
        };
    };
    ASSERT_TRUE(first.Start(At(FileEventKind::Wrote, "NEW.QB$"), import("one.csv")));
    ASSERT_TRUE(first.WaitStopped());
    ASSERT_TRUE(second.Start(At(FileEventKind::Waiting, "NEW.LCK"), import("two.csv")));
    EXPECT_TRUE(second.WaitStopped()) << "the second import did not wait for the lock";
    second.Release();
    first.Release();
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(second.Wait(), 0);
    testing::Copy c;
    c.StartProgram("");
    InitWindowing(*c.P);
    c.P->Settings.DatafileName = "NEW";
    ASSERT_TRUE(OpenDatafile(*c.P));
    EXPECT_EQ(c.P->Records.NextRecordNumber, 204);
    EXPECT_EQ(c.P->Fields.FieldCount, 2);
}

// Names the program makes beside a datafile are made fresh: a link planted
// there by someone else is replaced, never written through.
TEST_F(DatafileOwnerTest, LinksPlantedAtTheProgramsOwnNamesAreNeverFollowed) {
    // 500 records of 10 bytes: record 410 crosses the first 4 KB page, so
    // saving it goes through the journal.
    std::string records;
    for (int i = 1; i <= 500; ++i) records += Rec2("R" + std::to_string(500 - i), "C");
    Write(records);
    const std::string victim = "victim.txt", kept = "the victim's own file\n";
    testing::WriteBytes(victim, kept);
    // Planted by another user of the directory where this test may change
    // uid (as root), else by this one: the links are followed either way.
    const bool asOther = geteuid() == 0 && access("/usr/bin/setpriv", X_OK) == 0;
    if (asOther) {
        ASSERT_EQ(chown(Dir.c_str(), 0, 100), 0);
        ASSERT_EQ(chmod(Dir.c_str(), 02775), 0);
    }
    for (const char* name : {"T.QBJ", "T.QB$", "T.SCR.vora-new", "T.SC$", "T.CA$"}) {
        const std::string target = std::filesystem::absolute(victim).string();
        if (asOther) {
            const std::string cmd = "cd " + Dir.string() + " && setpriv --reuid=65534 --regid=100 --clear-groups ln -s " +
                                    target + " '" + name + "'";
            ASSERT_EQ(std::system(cmd.c_str()), 0) << name;
        } else {
            std::filesystem::create_symlink(target, name);
        }
    }
    ASSERT_TRUE(A.Open());
    A.P->Records.CurrentRecord = 410;
    LoadCurrentRecord(*A.P);
    SplitStoredRecord(*A.P);
    A.P->Fields.At(2).Value = "JRNL";
    EXPECT_EQ(StoreRecord(*A.P), StoreResult::Stored);
    A.Run("{C-F9}{A-A}Names{Enter}x{C-F9}");  // rewrites T.SCR beside itself
    A.P.reset();
    ASSERT_TRUE(ModifyT());
    ASSERT_TRUE(SortT());
    EXPECT_EQ(testing::ReadBytes(victim), kept);
    EXPECT_FALSE(std::filesystem::is_symlink("T.QBJ"));
    const std::vector<std::string> after = Opened();
    ASSERT_EQ(after.size(), 500u);
    EXPECT_EQ(Names(after).size(), 500u);
}

// A full disk while a save's journal is written: nothing is saved, said so,
// and no empty journal is left; a new macro catalogue that cannot be written
// is not left behind empty; copies killed while rewriting a file whole
// leave nothing that stays.
TEST_F(DatafileOwnerTest, FullDisksAndKillsLeaveNoEmptyOrStrayFiles) {
    std::string records;
    for (int i = 1; i <= 500; ++i) records += Rec2("R" + std::to_string(i), "C");
    Write(records);
    ASSERT_TRUE(A.Open());
    A.P->Records.CurrentRecord = 410;
    LoadCurrentRecord(*A.P);
    SplitStoredRecord(*A.P);
    A.P->Fields.At(2).Value = "FULL";
    platform::InjectFault(platform::FileOp::Write, 1, ENOSPC, true);
    EXPECT_EQ(StoreRecord(*A.P), StoreResult::WriteFailed);
    platform::ClearFaults();
    EXPECT_FALSE(std::filesystem::exists("T.QBJ"));
    EXPECT_EQ(testing::ReadBytes("T.QBX"), records);

    std::filesystem::remove("MACROS.QBX");
    platform::InjectFault(platform::FileOp::Write, 1, ENOSPC, true);
    A.Run("{C-F9}{A-B}Gone{Enter}x{C-F9}");
    platform::ClearFaults();
    EXPECT_FALSE(std::filesystem::exists("MACROS.QBX"));
    A.P.reset();

    for (const char* leftover : {"T.SCR.vora-new", "T.OLD.vora-new", "T.SW$.vora-new"})
        testing::WriteBytes(leftover, "cut short by a kill");
    EXPECT_EQ(Opened().size(), 500u);
    for (const char* leftover : {"T.SCR.vora-new", "T.OLD.vora-new", "T.SW$.vora-new"})
        EXPECT_FALSE(std::filesystem::exists(leftover)) << leftover;
}

// As another member of the datafile's group, and as a user who may only
// read the record file: a sort keeps the file's mode and group; a record
// file that cannot be written is never rewritten. Runs the real program as
// another user, which needs root.
TEST_F(DatafileOwnerTest, ASortByAnotherUserKeepsTheModeAndNeverRewritesAReadOnlyFile) {
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "needs root and setpriv to run the program as another user";
    const gid_t group = 100;
    const uid_t member = 65534;
    struct Case {
        const char* What;
        mode_t Mode;
        bool Sorted;
    } cases[] = {{"group-writable", 0664, true}, {"read-only", 0444, false}};
    for (const Case& c : cases) {
        Write(Descending(20));
        // F6 twice: NAME in the report list, sorted; the sort takes it.
        testing::WriteBytes("keys.txt", "{F6}{F6}{A-F8}y{Enter}");
        ASSERT_EQ(chown(Dir.c_str(), 0, group), 0);
        ASSERT_EQ(chmod(Dir.c_str(), 02775), 0);
        for (const char* f : {"T.SCR", "T.QBX", "keys.txt"}) {
            ASSERT_EQ(chown(f, 0, group), 0);
            ASSERT_EQ(chmod(f, 0664), 0);
        }
        ASSERT_EQ(chmod("T.QBX", c.Mode), 0);
        const std::string cmd = "cd " + Dir.string() + " && setpriv --reuid=" + std::to_string(member) +
                                " --regid=" + std::to_string(group) + " --clear-groups " + VORA_BINARY +
                                " --keys keys.txt T >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << c.What;
        struct stat st {};
        ASSERT_EQ(stat("T.QBX", &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.Mode) << c.What;
        EXPECT_EQ(st.st_gid, group) << c.What;
        const std::string first = testing::ReadBytes("T.QBX").substr(0, 3);
        EXPECT_EQ(first != "R20", c.Sorted) << c.What << ": the file begins with " << first;
        std::filesystem::remove("T.LCK");
    }
}

}  // namespace
}  // namespace vora
