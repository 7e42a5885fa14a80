// The program as a whole process: its options and the key-script mode.
#include <gtest/gtest.h>

#include "support/run_command.h"
#include "support/temp_tree.h"
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using vora::testing::PeopleScreenFile;
using vora::testing::Outcome;
using vora::testing::Shell;

// The line goes to a shell unquoted, so `args` splits at spaces. `env` stands directly before the
// program and may hold a whole prefix such as In(), whose closing assignment then applies to this
// one command.
Outcome Vora(const std::string& args, const std::string& env = "") {
    return Shell(env + " " + VORA_BINARY + " " + args);
}

// A newline at the very end adds no empty line, so 25 rows that each end in a newline count as 25.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

struct CommandLine : ::testing::Test {
    vora::testing::TempTree Tree;
    // Initialised from Tree, so it must stay declared after it.
    std::filesystem::path Dir = Tree.Root();
    void SetUp() override {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before a test starts the program.
        std::ofstream(Dir / "people.scr", std::ios::binary)
            << PeopleScreenFile;
    }
    // Each call overwrites the same keys.txt, so a script lasts only until the next call within a
    // test.
    std::string Script(const std::string& keys) {
        auto path = Dir / "keys.txt";
        std::ofstream(path, std::ios::binary) << keys;
        return path.string();
    }
    // Must end in the assignment, with no separator, because Vora() appends the program to it. The
    // fixed time makes the clock on the bottom line predictable.
    std::string In() const { return "cd " + Dir.string() + " && VORA_NOW=2026-12-22T14:30:00"; }
};

TEST_F(CommandLine, HelpVersionAndNoTerminal) {
    Outcome help = Vora("--help");
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("--keys SCRIPT"), std::string::npos);
    Outcome version = Vora("--version");
    EXPECT_EQ(version.Status, 0);
    // Searching backwards from position 0 can match only there, so this asks whether the output
    // begins with "vora ".
    EXPECT_EQ(version.Out.rfind("vora ", 0), 0u);
    Outcome bare = Vora("");  // standard input is not a terminal here
    EXPECT_EQ(bare.Status, 2);
    EXPECT_NE(bare.Out.find("terminal"), std::string::npos);
    EXPECT_EQ(Vora("--bogus").Status, 2);
}

TEST_F(CommandLine, KeyScriptDrawsTheDatafileScreen) {
    Outcome r = Vora("--keys " + Script("{Wait 1}") + " people", In());
    ASSERT_EQ(r.Status, 0) << r.Out;
    auto lines = Lines(r.Out);
    // Stops the test on a short screen, since the fixed indexes below would run past the end.
    ASSERT_EQ(lines.size(), 25u);
    for (const auto& l : lines) EXPECT_EQ(l.size(), 80u) << l;  // plain ASCII screen here
    EXPECT_EQ(lines[0].substr(35, 6), "PEOPLE");
    // Indexes count from 0: lines[2], offset 4 is row 3, column 5 of the screen.
    EXPECT_EQ(lines[2].substr(4, 5), "NAME:");
    EXPECT_EQ(lines[24].substr(0, 28), " F10 - Menu  ESC - Exit file");
    EXPECT_EQ(lines[24].substr(29, 22), "  2:30 PM  12-22-2026 ");
    EXPECT_EQ(lines[24].substr(60, 6), "PEOPLE");
}

TEST_F(CommandLine, DatafileArguments) {
    std::ofstream(Dir / "-people.scr", std::ios::binary) << PeopleScreenFile;
    struct Case {
        std::string Args;
        bool Opens;
    } cases[] = {
        {"people.scr", true},  // as completion in the shell gives it
        {"PEOPLE.QBX", true},
        {"-- -people", true},  // a name that begins with "-"
        {"nobody", false},
    };
    for (const Case& c : cases) {
        Outcome r = Vora("--keys " + Script("") + " " + c.Args, In());
        // A datafile that cannot be opened still ends in status 0, with the opening menu on the
        // screen; status 2 is for bad arguments and script errors.
        ASSERT_EQ(r.Status, 0) << c.Args << "\n" << r.Out;
        auto lines = Lines(r.Out);
        ASSERT_EQ(lines.size(), 25u) << c.Args;
        EXPECT_EQ(lines[2].substr(4, 5) == "NAME:", c.Opens) << c.Args;
        EXPECT_EQ(r.Out.find("VORA Ver.4") != std::string::npos, !c.Opens) << c.Args;
    }
    EXPECT_NE(Vora("--keys " + Script("") + " nobody", In()).Out.find("Cannot open NOBODY.SCR: not found"),
              std::string::npos);
}

TEST_F(CommandLine, OptionsWithoutTheirValueSaySo) {
    struct Case {
        const char* Args;
        const char* Says;
    } cases[] = {
        {"--keys", "--keys needs a key script"},
        {"people --screen", "--screen needs an output file"},
        {"--keys - people extra", "only one datafile"},
        {"--bogus", "unknown option --bogus"},
    };
    for (const Case& c : cases) {
        Outcome r = Vora(c.Args, In());
        EXPECT_EQ(r.Status, 2) << c.Args;
        EXPECT_NE(r.Out.find(c.Says), std::string::npos) << c.Args << "\n" << r.Out;
    }
}

// scripts/run works on a copy of the sample under build/, so the checkout stays as it was.
TEST_F(CommandLine, RunScriptUsesACopyOfTheSample) {
    namespace fs = std::filesystem;
    fs::create_directories(Dir / "scripts");
    fs::copy_file(fs::path(VORA_SOURCE_DIR) / "scripts" / "run", Dir / "scripts" / "run");
    // Without options, fs::copy takes the files directly in the directory but not its
    // subdirectories.
    fs::copy(fs::path(VORA_SOURCE_DIR) / "examples", Dir / "examples");
    auto bytes = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    const std::string records = bytes(Dir / "examples" / "CONTACTS.QBX");
    const std::string run = "cd " + Dir.string() + " && VORA_BIN=" + VORA_BINARY + " scripts/run --keys ";
    Outcome r = Shell(run + Script("{F5}Zed{F1}") + " CONTACTS");
    ASSERT_EQ(r.Status, 0) << r.Out;
    EXPECT_EQ(bytes(Dir / "examples" / "CONTACTS.QBX"), records);
    const fs::path copy = Dir / "build" / "sample" / "CONTACTS.QBX";
    const std::string stored = bytes(copy);
    // Shows that the script really stored a record; without this, the unchanged original above
    // would prove nothing.
    EXPECT_GT(stored.size(), records.size());
    // Kept from run to run; made afresh once it is gone.
    ASSERT_EQ(Shell(run + Script("") + " CONTACTS").Status, 0);
    EXPECT_EQ(bytes(copy), stored);
    fs::remove_all(Dir / "build");
    ASSERT_EQ(Shell(run + Script("") + " CONTACTS").Status, 0);
    EXPECT_EQ(bytes(copy), records);
}

TEST_F(CommandLine, SnapsAttributesAndOutputFile) {
    auto out = Dir / "screens.txt";
    Outcome r = Vora("--keys " + Script("{Snap}") + " --screen " + out.string() + " --attrs people", In());
    ASSERT_EQ(r.Status, 0) << r.Out;
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    auto lines = Lines(ss.str());
    // Two screens of 25 text lines followed by 25 attribute lines: 2 * 50 = 100.
    ASSERT_EQ(lines.size(), 100u);  // the snap and the final screen, each with attributes
    EXPECT_EQ(lines[25].size(), 160u);
    // Each cell takes two hex digits, so offset 70 is cell 35, where the header's first letter
    // stands in lines[0].
    EXPECT_EQ(lines[25].substr(70, 2), "4F");  // the header in the highlight colours
}

TEST_F(CommandLine, ScriptErrorsAreReportedWithTheirPosition) {
    Outcome r = Vora("--keys " + Script("ab\n{Nope}") + " people", In());
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Out.find("line 2, column 1"), std::string::npos) << r.Out;
}

TEST_F(CommandLine, ScriptFromStandardInputAndCp437Output) {
    std::ofstream(Dir / "box.scr", std::ios::binary) << "1\r\n\"\xC9\xCD\xBB:\",3,3,5\r\n\x1A";
    // In() does not fit here: its assignment would apply to printf rather than to the program
    // behind the pipe.
    std::string cmd = "cd " + Dir.string() + " && printf '' | " + VORA_BINARY + " --keys - box";
    FILE* f = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // A pipeline's status is that of its last command, here the program, and pclose gives 0 only
    // for a normal exit with status 0.
    EXPECT_EQ(pclose(f), 0);
    // Each frame byte becomes three: 0xCD is U+2550, written E2 95 90.
    EXPECT_NE(out.find("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97:"), std::string::npos);  // the UTF-8 of the CP437 frame
}

}  // namespace
