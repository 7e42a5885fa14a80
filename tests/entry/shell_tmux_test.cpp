// The DOS shell of the real program in a real terminal: tmux runs it, the
// shell is a small script, and the record screen must come back redrawn.
#include <gtest/gtest.h>

#include "support/run_command.h"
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

using vora::testing::kPeopleScreenFile;
using vora::testing::RunCommand;

struct ShellInTmux : ::testing::Test {
    std::filesystem::path dir;
    std::string socket = "vora-shell-test-" + std::to_string(getpid());

    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        char tmpl[] = "/tmp/vora-shell-tmux-XXXXXX";
        dir = mkdtemp(tmpl);
        std::ofstream(dir / "PEOPLE.SCR", std::ios::binary)
            << kPeopleScreenFile;
    }
    void TearDown() override {
        if (!dir.empty()) {
            Tmux("kill-server");
            std::filesystem::remove_all(dir);
        }
    }
    std::string Tmux(const std::string& args) { return RunCommand("tmux -L " + socket + " " + args); }
    std::string Screen() { return Tmux("capture-pane -p"); }
    bool WaitFor(const std::function<bool()>& condition) {
        // A generous bound for the program to start and answer; the test never depends on it otherwise.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return condition();
    }
    bool Shows(const std::string& text) { return Screen().find(text) != std::string::npos; }
};

TEST_F(ShellInTmux, ShellReturnsToTheRedrawnRecordScreen) {
    const auto shell = dir / "shell.sh";
    std::ofstream(shell) << "#!/bin/sh\necho IN-THE-SHELL\nread answer\ntouch " << (dir / "ran").string() << "\n";
    std::filesystem::permissions(shell, std::filesystem::perms::owner_all);
    const std::string script = "cd " + dir.string() + " && SHELL=" + shell.string() + " " + VORA_BINARY + " people";
    RunCommand("env LC_ALL=C.UTF-8 TERM=xterm-256color tmux -L " + socket + " -f /dev/null new-session -d -x 80 -y 25 '" +
        script + "; sleep 60'");
    ASSERT_TRUE(WaitFor([&] { return Shows("NAME:"); })) << Screen();

    Tmux("send-keys M-F10");
    ASSERT_TRUE(WaitFor([&] { return Shows("IN-THE-SHELL"); })) << Screen();
    EXPECT_FALSE(Shows("NAME:"));  // the shell has the terminal to itself

    Tmux("send-keys Enter");
    ASSERT_TRUE(WaitFor([&] { return Shows("NAME:") && !Shows("IN-THE-SHELL"); })) << Screen();
    EXPECT_TRUE(std::filesystem::exists(dir / "ran"));
    std::istringstream in(Screen());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    lines.resize(25);
    EXPECT_NE(lines[0].find("PEOPLE"), std::string::npos);
    EXPECT_EQ(lines[24].substr(0, 28), " F10 - Menu  ESC - Exit file");
    // The program still answers keys: F10 opens its menu.
    Tmux("send-keys F10");
    EXPECT_TRUE(WaitFor([&] { return Shows("Query/Report"); })) << Screen();
}

}  // namespace
