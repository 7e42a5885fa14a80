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
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    bool ok = true;
    Unprivileged() {
        if (uid != 0) return;
        ok = setegid(65534) == 0 && seteuid(65534) == 0;
    }
    ~Unprivileged() {
        if (uid != 0) return;
        if (seteuid(uid) != 0 || setegid(gid) != 0) std::abort();
    }
};

// The datafile T (two records) in a temporary directory anyone may write.
struct OpenDatafileTest : ::testing::Test, testing::HeadlessProgram {
    fs::path old = fs::current_path();
    fs::path dir;

    void SetUp() override {
        char tmpl[] = "/tmp/vora-open-XXXXXX";
        dir = mkdtemp(tmpl);
        fs::current_path(dir);
        testing::WriteBytes("T.SCR", testing::ScreenFileText(testing::kTwoFields, "TEST"));
        testing::WriteBytes("T.QBX", testing::Records(2));
        fs::create_directory(dir / "sub");
        for (const char* name : {"", "sub"}) Mode(name, 0777);
        for (const char* name : {"T.SCR", "T.QBX"}) Mode(name, 0666);
    }
    void TearDown() override {
        fs::current_path(old);
        Mode("", 0700);
        fs::remove_all(dir);
    }
    void Mode(const std::string& name, mode_t mode) { chmod((dir / name).c_str(), mode); }
    // Runs the program on `argument` and `script` as an unprivileged user;
    // false when that user cannot be taken on.
    bool Run(const std::string& script, const std::string& argument) {
        fs::current_path(dir);
        StartProgram(script);
        Unprivileged user;
        if (!user.ok) return false;
        RunProgram(*p, argument);
        return true;
    }
    bool OnRecordScreen() const { return TextAt(*p, 3, 5, 5) == "NAME:"; }
    bool OnOpeningMenu() const { return Shows("VORA Ver.4"); }
};

TEST_F(OpenDatafileTest, ArgumentNamesTheDatafile) {
    struct Case {
        std::string argument;
        bool opens;
    } cases[] = {
        {"t", true},
        {"t.scr", true},  // what completion in the shell gives
        {"T.QBX", true},
        {"t.Cal", true},
        {(dir / "T.SCR").string(), true},
        {"./t.act", true},  // opened from the opening menu
        {"t.txt", false},
        {"NONE", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Run("", c.argument));
        EXPECT_EQ(OnRecordScreen(), c.opens) << c.argument;
        EXPECT_EQ(OnOpeningMenu(), !c.opens) << c.argument;
    }
    // The opening menu says, in a note the next key clears, why nothing opened.
    ASSERT_TRUE(Run("", "none"));
    EXPECT_TRUE(Shows("Cannot open NONE.SCR: not found"));
    ASSERT_TRUE(Run("{Right}", "none"));
    EXPECT_FALSE(Shows("Cannot open"));
    EXPECT_EQ(CellAt(*p, 3, 25).attr, p->settings.HighlightAttr);  // the key went on to the bar
}

// Row 25 names the datafile, not its path, and keeps to the name's twelve columns.
TEST_F(OpenDatafileTest, BottomLineShowsTheName) {
    for (const char* name : {"T.SCR", "T.QBX"}) fs::copy_file(dir / name, dir / "sub" / name);
    fs::copy_file(dir / "T.SCR", dir / "sub" / "newcomers2026.scr");
    struct Case {
        std::string argument;
        std::string shown;  // columns 61 to 80
    } cases[] = {
        {(dir / "sub" / "t").string(), "T" + std::string(11, ' ') + " 3" + std::string(6, ' ')},
        {(dir / "sub" / "newcomers2026").string(), "NEWCOMERS202" + std::string(" 1") + std::string(6, ' ')},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Run("", c.argument));
        EXPECT_EQ(TextAt(*p, 25, 61, 20), c.shown) << c.argument;
    }
}

TEST_F(OpenDatafileTest, SaysWhyItCannotOpen) {
    struct Case {
        const char* what;
        std::function<void(OpenDatafileTest&)> arrange;
        const char* note;
        bool opens;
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
        c.arrange(*this);
        if (!Run("", "T")) GTEST_SKIP() << "no unprivileged user to test permissions with";
        EXPECT_TRUE(Shows(c.note)) << c.what << "\n" << Row(19) << "\n" << Row(20);
        EXPECT_EQ(OnRecordScreen(), c.opens) << c.what;
        EXPECT_EQ(OnOpeningMenu(), !c.opens) << c.what;
    }
}

// A datafile open for viewing only refuses to store, and keeps the typing on the screen.
TEST_F(OpenDatafileTest, ReadOnlyRecordsAreNotChanged) {
    Mode("T.QBX", 0444);
    const std::string stored = testing::ReadBytes("T.QBX");
    struct Case {
        const char* script;
        const char* note;
        const char* name;  // the NAME: field afterwards
        bool clean;
    } cases[] = {
        {"ZZ{F1}", "T.QBX cannot be written: the record was not saved", "ZZ    ", false},
        {"ZZ{PgDn}{Enter}", "T.QBX cannot be written: the record was not saved", "ZZ    ", false},
        {"{PgDn}{C-F5}", "T.QBX cannot be written: the record was not deleted", "R1    ", true},
        {"{S-F3}{Down}{Enter}{Enter}XX{Enter}{Esc}N{Enter}", "T.QBX cannot be written: nothing was replaced",
         "      ", true},
    };
    for (const Case& c : cases) {
        if (!Run(c.script, "T")) GTEST_SKIP() << "no unprivileged user to test permissions with";
        EXPECT_TRUE(Shows(c.note)) << c.script;
        EXPECT_EQ(TextAt(*p, 3, 10, 6), c.name) << c.script;
        EXPECT_EQ(p->records.RecordClean, c.clean) << c.script;
        EXPECT_EQ(testing::ReadBytes("T.QBX"), stored) << c.script;
    }
}

}  // namespace
}  // namespace vora
