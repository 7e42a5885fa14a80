// The real program in a real terminal: a detached tmux session of a fixed
// size on a socket of its own, in a temporary directory holding PEOPLE.SCR.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_command.h"
#include "support/temp_tree.h"

namespace vora::testing {

inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class TmuxTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        std::ofstream(Dir_ / "PEOPLE.SCR", std::ios::binary) << PeopleScreenFile;
        Started_ = true;
    }
    void TearDown() override {
        if (Started_) Cmd("kill-server");
    }

    std::string Cmd(const std::string& args) { return RunCommand("tmux -L " + Socket_ + " " + args); }

    // Starts `command` (run by sh in the data directory) in a session of the given size.
    void Start(const std::string& command, int cols = 80, int rows = 25) {
        const std::string script = "cd " + ShellQuote(Dir_.string()) + " && " + command;
        RunCommand("env LC_ALL=C.UTF-8 TERM=xterm-256color tmux -L " + Socket_ + " -f /dev/null new-session -d -x " +
                   std::to_string(cols) + " -y " + std::to_string(rows) + " " + ShellQuote(script));
    }

    std::string ScreenText() { return Cmd("capture-pane -p"); }
    std::vector<std::string> Screen() {
        std::vector<std::string> lines;
        std::istringstream in(ScreenText());
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        lines.resize(25);
        return lines;
    }
    bool ScreenHas(const std::string& text) { return ScreenText().find(text) != std::string::npos; }
    void Keys(const std::string& keys) { Cmd("send-keys " + keys); }

    // Polls until the condition holds or a generous deadline passes (the
    // program needs a moment to start and to answer a key); no test depends
    // on the time otherwise.
    bool WaitFor(const std::function<bool()>& condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return condition();
    }

    TempTree Tree_;
    std::filesystem::path Dir_ = Tree_.Root();
    std::string Socket_ = "vora-test-" + std::to_string(getpid());
    bool Started_ = false;
};

}  // namespace vora::testing
