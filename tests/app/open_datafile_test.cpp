// Opening a datafile from the command line: the names it takes, the bottom
// line that names it, and what the user is told when it cannot be opened or
// cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "app/startup.h"
#include "datafile/datafile_fixture.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "program/program.h"
#include "support/headless_program.h"

namespace vora {
namespace {

namespace fs = std::filesystem;

// While it lives, the process works as a user that file permissions apply
// to: "nobody" when the tests run as root, else the user itself.
struct Unprivileged {
    const uid_t Uid = geteuid();
    const gid_t Gid = getegid();
    bool Ok = true;
    Unprivileged() {
        if (Uid != 0) return;
        Ok = setegid(65534) == 0 && seteuid(65534) == 0;
    }
    ~Unprivileged() {
        if (Uid != 0) return;
        if (seteuid(Uid) != 0 || setegid(Gid) != 0) std::abort();
    }
};

// The datafile T (two records) in a temporary directory anyone may write.
struct OpenDatafileTest : ::testing::Test, testing::HeadlessProgram {
    fs::path Old = fs::current_path();
    fs::path Dir;

    void SetUp() override {
        char tmpl[] = "/tmp/vora-open-XXXXXX";
        Dir = mkdtemp(tmpl);
        fs::current_path(Dir);
        testing::WriteBytes("T.SCR", testing::ScreenFileText(testing::TwoFields, "TEST"));
        testing::WriteBytes("T.QBX", testing::Records(2));
        fs::create_directory(Dir / "sub");
        for (const char* name : {"", "sub"}) Mode(name, 0777);
        for (const char* name : {"T.SCR", "T.QBX"}) Mode(name, 0666);
    }
    void TearDown() override {
        fs::current_path(Old);
        Mode("", 0700);
        fs::remove_all(Dir);
    }
    void Mode(const std::string& name, mode_t mode) { chmod((Dir / name).c_str(), mode); }
    // Runs the program on `argument` and `script` as an unprivileged user;
    // false when that user cannot be taken on.
    bool Run(const std::string& script, const std::string& argument) {
        fs::current_path(Dir);
        StartProgram(script);
        Unprivileged user;
        if (!user.Ok) return false;
        RunProgram(*P, argument);
        return true;
    }
    bool OnRecordScreen() const { return TextAt(*P, 3, 5, 5) == "NAME:"; }
    bool OnOpeningMenu() const { return Shows("VORA Ver.4"); }
};

TEST_F(OpenDatafileTest, ArgumentNamesTheDatafile) {
    struct Case {
        std::string Argument;
        bool Opens;
    } cases[] = {
        {"t", true},
        {"t.scr", true},  // what completion in the shell gives
        {"T.QBX", true},
        {"t.Cal", true},
        {(Dir / "T.SCR").string(), true},
        {"./t.act", true},  // opened from the opening menu
        {"t.txt", false},
        {"NONE", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Run("", c.Argument));
        EXPECT_EQ(OnRecordScreen(), c.Opens) << c.Argument;
        EXPECT_EQ(OnOpeningMenu(), !c.Opens) << c.Argument;
    }
    // The opening menu says, in a note the next key clears, why nothing opened.
    ASSERT_TRUE(Run("", "none"));
    EXPECT_TRUE(Shows("Cannot open NONE.SCR: not found"));
    ASSERT_TRUE(Run("{Right}", "none"));
    EXPECT_FALSE(Shows("Cannot open"));
    EXPECT_EQ(CellAt(*P, 3, 25).Attr, P->Settings.HighlightAttr);  // the key went on to the bar
}

// Row 25 names the datafile, not its path, and keeps to the name's twelve columns.
TEST_F(OpenDatafileTest, BottomLineShowsTheName) {
    for (const char* name : {"T.SCR", "T.QBX"}) fs::copy_file(Dir / name, Dir / "sub" / name);
    fs::copy_file(Dir / "T.SCR", Dir / "sub" / "newcomers2026.scr");
    struct Case {
        std::string Argument;
        std::string Shown;  // columns 61 to 80
    } cases[] = {
        {(Dir / "sub" / "t").string(), "T" + std::string(11, ' ') + " 3" + std::string(6, ' ')},
        {(Dir / "sub" / "newcomers2026").string(), "NEWCOMERS202" + std::string(" 1") + std::string(6, ' ')},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Run("", c.Argument));
        EXPECT_EQ(TextAt(*P, 25, 61, 20), c.Shown) << c.Argument;
    }
}

TEST_F(OpenDatafileTest, SaysWhyItCannotOpen) {
    struct Case {
        const char* What;
        std::function<void(OpenDatafileTest&)> Arrange;
        const char* Note;
        bool Opens;
    } cases[] = {
        {"screen file a directory", [](auto&) { fs::remove("T.SCR"); fs::create_directory("T.SCR"); },
         "Cannot open T.SCR: not a regular file", false},
        {"unreadable screen file", [](auto& t) { t.Mode("T.SCR", 0); }, "Cannot open T.SCR: permission denied",
         false},
        {"damaged screen file", [](auto&) { testing::WriteBytes("T.SCR", "not a screen"); },
         "Cannot open T.SCR: not a valid screen file", false},
        {"an interrupted design switch that cannot be finished",
         [](auto&) {
             fs::rename("T.SCR", "T.SC$");
             testing::WriteBytes("T.SW$", "design switch\r\n");
             fs::create_directory("T.SCR");
             testing::WriteBytes("T.SCR/in the way", "");
         },
         "Cannot rename T.SC$: Is a directory", false},
        {"unreadable calculations",
         [](auto& t) {
             testing::WriteBytes("T.CAL", "NAME:\r\n1\r\n");
             t.Mode("T.CAL", 0);
         },
         "Cannot open T.CAL: permission denied", false},
        {"record file a directory", [](auto&) { fs::remove("T.QBX"); fs::create_directory("T.QBX"); },
         "Cannot open T.QBX: not a regular file", false},
        {"unreadable record file", [](auto& t) { t.Mode("T.QBX", 0); }, "Cannot open T.QBX: permission denied",
         false},
        {"no record file, directory not writable",
         [](auto& t) {
             fs::remove("T.QBX");
             t.Mode("", 0555);
         },
         "Cannot create T.QBX: permission denied", false},
        {"read-only record file", [](auto& t) { t.Mode("T.QBX", 0444); },
         "T.QBX is read-only: changes cannot be saved", true},
        {"directory not writable", [](auto& t) { t.Mode("", 0555); },
         "The directory of T.QBX cannot be written: changes cannot be saved", true},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        c.Arrange(*this);
        if (!Run("", "T")) GTEST_SKIP() << "no unprivileged user to test permissions with";
        EXPECT_TRUE(Shows(c.Note)) << c.What << "\n" << Row(19) << "\n" << Row(20);
        EXPECT_EQ(OnRecordScreen(), c.Opens) << c.What;
        EXPECT_EQ(OnOpeningMenu(), !c.Opens) << c.What;
    }
}

// A datafile open for viewing only refuses to store, and keeps the typing on the screen.
TEST_F(OpenDatafileTest, ReadOnlyRecordsAreNotChanged) {
    Mode("T.QBX", 0444);
    const std::string stored = testing::ReadBytes("T.QBX");
    struct Case {
        const char* Script;
        const char* Note;
        const char* Name;  // the NAME: field afterwards
        bool Clean;
    } cases[] = {
        {"ZZ{F1}", "T.QBX cannot be written: the record was not saved", "ZZ    ", false},
        {"ZZ{PgDn}{Enter}", "T.QBX cannot be written: the record was not saved", "ZZ    ", false},
        {"{PgDn}{C-F5}", "T.QBX cannot be written: the record was not deleted", "R1    ", true},
        {"{S-F3}{Down}{Enter}{Enter}XX{Enter}{Esc}N{Enter}", "T.QBX cannot be written: nothing was replaced",
         "      ", true},
    };
    for (const Case& c : cases) {
        if (!Run(c.Script, "T")) GTEST_SKIP() << "no unprivileged user to test permissions with";
        EXPECT_TRUE(Shows(c.Note)) << c.Script;
        EXPECT_EQ(TextAt(*P, 3, 10, 6), c.Name) << c.Script;
        EXPECT_EQ(P->Records.RecordClean, c.Clean) << c.Script;
        EXPECT_EQ(testing::ReadBytes("T.QBX"), stored) << c.Script;
    }
}

}  // namespace
}  // namespace vora
