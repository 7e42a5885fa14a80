// Ctrl-U and Ctrl-R typed in a real terminal: tmux runs the program, and the
// keys the terminal sends for them undo and redo a saved record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/tmux_session.h"

namespace {

struct UndoInTmux : vora::testing::TmuxTest {
    std::string Records() {
        std::ifstream in(Dir_ / "PEOPLE.QBX", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(UndoInTmux, CtrlUAndCtrlRFromTheTerminal) {
    Start(std::string(VORA_BINARY) + " people; sleep 60");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("NAME:"); })) << ScreenText();
    Keys("Ada F1");
    ASSERT_TRUE(WaitFor([&] { return Records().rfind("Ada", 0) == 0; })) << ScreenText();
    Keys("C-u");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Undone: record 1 added"); })) << ScreenText();
    EXPECT_EQ(Records(), "");
    Keys("C-r");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Redone: record 1 added"); })) << ScreenText();
    EXPECT_EQ(Records().substr(0, 3), "Ada");
}

}  // namespace
