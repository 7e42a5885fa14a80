/*
 * Runs DosShell on a headless screen with SHELL naming a small script or a missing file, then
 * checks the screen and the file the script wrote. SHELL belongs to the whole process, so the
 * fixture saves it before each test and writes the saved value back afterwards. The memory report
 * is tested without the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "entry/dos_shell.h"
#include "entry/memory_report.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "support/at_wait.h"
#include "support/temp_tree.h"
#include "ui/headless_fixture.h"

namespace vora {
namespace {

struct ShellTest : testing::Headless {
    vora::testing::TempTree Tree;
    // Initialised from Tree, so it must stay declared after it.
    std::filesystem::path Dir = Tree.Root();
    std::string OldShell = std::getenv("SHELL") ? std::getenv("SHELL") : "";

    void SetUp() override {
        Tree.Enter("");
    }
    void TearDown() override {
        setenv("SHELL", OldShell.c_str(), 1);
    }
    // A shell that notes it ran, in the directory it was started in.
    void UseScriptShell() {
        const auto script = Dir / "shell.sh";
        // The temporary stream closes at the end of this statement, so the script is complete
        // before it is run.
        std::ofstream(script) << "#!/bin/sh\npwd > \"" << (Dir / "ran").string() << "\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        setenv("SHELL", script.c_str(), 1);
    }
};

TEST_F(ShellTest, RunsTheShellAndComesBackToTheSameDirectory) {
    UseScriptShell();
    Start("");
    // The same six cells are read back below: blanks in 0x07 instead of 0x1E show that they were
    // cleared.
    PutText(*P, 5, 5, "RECORD", 0x1E);
    DosShell(*P);
    // If the script never ran there is no file, `where` stays empty and the comparison fails.
    std::ifstream ran(Dir / "ran");
    std::string where;
    std::getline(ran, where);
    EXPECT_EQ(where, Dir.string());  // started in the current directory
    EXPECT_EQ(platform::CurrentDirectory(), Dir.string());
    EXPECT_EQ(TextAt(*P, 5, 5, 6), "      ");  // cleared for the shell in light grey on black
    EXPECT_EQ(AttrAt(5, 5), 0x07);
    EXPECT_EQ(P->Screen.Depth, 0);
}

TEST_F(ShellTest, ShellThatCannotStartIsReported) {
    setenv("SHELL", (Dir / "no-such-shell").c_str(), 1);
    Start("x");
    // Set up before DosShell, because the message is looked for during the call, not after it.
    testing::AtWait message(*Console, 1, [&] {
        EXPECT_NE(TextAt(*P, 11, 1, 80).find("Not enough memory for DOS SHELL"), std::string::npos);
    });
    DosShell(*P);
}

TEST(MemoryReport, FiguresAndTheirText) {
    // Three different figures, so that swapped fields would change the text.
    platform::MemoryFigures m{123, 4567, 89};
    EXPECT_EQ(MemoryReportText(m), "String = 123 Data = 4567 Stack = 89");
    m = platform::MeasureMemory();
    EXPECT_GE(m.HeapFree, 0);
    EXPECT_GT(m.DataFree, 0);
    EXPECT_GT(m.StackFree, 0);
}

}  // namespace
}  // namespace vora
