// The DOS shell of the real program in a real terminal: tmux runs it, the
// shell is a small script, and the record screen must come back redrawn.
#include <gtest/gtest.h>

#include "support/tmux_session.h"
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using vora::testing::PeopleScreenFile;
using vora::testing::RunCommand;

struct ShellInTmux : vora::testing::TmuxTest {
    std::filesystem::path& Dir = Dir_;
    bool Shows(const std::string& text) { return ScreenHas(text); }
};

TEST_F(ShellInTmux, ShellReturnsToTheRedrawnRecordScreen) {
    const auto shell = Dir / "shell.sh";
    std::ofstream(shell) << "#!/bin/sh\necho IN-THE-SHELL\nread answer\ntouch " << (Dir / "ran").string() << "\n";
    std::filesystem::permissions(shell, std::filesystem::perms::owner_all);
    const std::string script = "SHELL=" + shell.string() + " " + VORA_BINARY + " people";
    Start(script + "; sleep 60");
    ASSERT_TRUE(WaitFor([&] { return Shows("NAME:"); })) << ScreenText();

    Keys("M-F10");
    ASSERT_TRUE(WaitFor([&] { return Shows("IN-THE-SHELL"); })) << ScreenText();
    EXPECT_FALSE(Shows("NAME:"));  // the shell has the terminal to itself

    Keys("Enter");
    ASSERT_TRUE(WaitFor([&] { return Shows("NAME:") && !Shows("IN-THE-SHELL"); })) << ScreenText();
    EXPECT_TRUE(std::filesystem::exists(Dir / "ran"));
    std::istringstream in(ScreenText());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    lines.resize(25);
    EXPECT_NE(lines[0].find("PEOPLE"), std::string::npos);
    EXPECT_EQ(lines[24].substr(0, 28), " F10 - Menu  ESC - Exit file");
    // The program still answers keys: F10 opens its menu.
    Keys("F10");
    EXPECT_TRUE(WaitFor([&] { return Shows("Query/Report"); })) << ScreenText();
}

}  // namespace
