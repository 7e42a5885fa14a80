// The real program in a real terminal: tmux runs it in a detached session
// of a fixed size, sends it keys and shows what it drew.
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
#include <string>
#include <thread>
#include <vector>

namespace {

using vora::testing::PeopleScreenFile;
using vora::testing::RunCommand;

const std::string Vora = VORA_BINARY;

using vora::testing::ShellQuote;

class Tmux : public vora::testing::TmuxTest {
protected:
    void Start(const std::string& command, int cols = 80, int rows = 25) {
        // The fixed clock makes the status line predictable: 14:30 is drawn as "2:30 PM
        // 12-22-2026". The export holds for the whole command line that follows.
        TmuxTest::Start("export VORA_NOW=2026-12-22T14:30:00 && " + command, cols, rows);
    }

    // Starts the program with `args`; the shell stays to show how it ended.
    void StartVora(const std::string& args, int cols = 80, int rows = 25) {
        Start("sh -c 'echo $$ > vora.pid; exec " + Vora + " " + args + "'; echo EXIT=$?; sleep 60", cols, rows);
    }

    std::string VoraPid() {
        std::ifstream in(Dir_ / "vora.pid");
        std::string pid;
        in >> pid;
        return pid;
    }

    std::string Format(const std::string& fmt) {
        // tmux replaces names such as #{mouse_any_flag} by their values. The quoting keeps the
        // shell from taking # and the spaces for itself.
        std::string out = Cmd("display-message -p " + ShellQuote(fmt));
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

};

TEST_F(Tmux, DrawsTheDatafileAndAnswersKeys) {
    StartVora("people");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("2:30 PM  12-22-2026"); })) << Cmd("capture-pane -p");
    auto s = Screen();
    // Rows and columns count from 0 here, so s[24] is the 25th and last line.
    EXPECT_EQ(s[0].substr(35, 6), "PEOPLE");
    EXPECT_EQ(s[2].substr(4, 5), "NAME:");
    EXPECT_EQ(s[3].substr(4, 5), "TOWN:");
    EXPECT_EQ(s[24].substr(0, 28), " F10 - Menu  ESC - Exit file");
    EXPECT_NE(s[24].find("2:30 PM  12-22-2026"), std::string::npos);
    // The program's modes are on while it runs.
    EXPECT_EQ(Format("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag} #{wrap_flag}"), "1 1 1 0");

    Keys("Escape");
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("Close PEOPLE file ? (Y/n)"); })) << Cmd("capture-pane -p");
    // The box is drawn with the line glyphs, not with control bytes or '?'.
    EXPECT_TRUE(ScreenHas("\u250C")) << Cmd("capture-pane -p");
}

TEST_F(Tmux, KeyTestShowsThePairsOfKeysAndEndsOnEscEsc) {
    StartVora("--keytest");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("VORA key test"); })) << Cmd("capture-pane -p");
    struct Case {
        const char* Keys;  // as tmux names them
        const char* Shown;
    } cases[] = {
        {"F1", "     0     59  {F1}"},         {"F10", "     0     68  {F10}"},
        {"S-F5", "     0     88  {S-F5}"},     {"C-F2", "     0     95  {C-F2}"},
        {"M-F3", "     0    106  {A-F3}"},     {"Home", "     0     71  {Home}"},
        {"End", "     0     79  {End}"},       {"C-Left", "     0    115  {C-Left}"},
        {"PPage", "     0     73  {PgUp}"},    {"DC", "     0     83  {Del}"},
        {"M-x", "     0     45  {A-X}"},       {"M-7", "     0    126  {A-7}"},
        {"C-d", "     4      0  {C-D}"},       {"BSpace", "     8      0  {BS}"},
        {"C-^ 4", "     0     62  {F4}"},      {"C-_ a C-^ 0", "     0    113  {A-F10}"},
        {"\u00e9", "   130      0  "},
    };
    for (const Case& c : cases) {
        Keys(c.Keys);
        EXPECT_TRUE(WaitFor([&] { return ScreenHas(c.Shown); })) << c.Keys << "\n" << Cmd("capture-pane -p");
    }
    Keys("Escape");
    Keys("Escape");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("EXIT=0"); })) << Cmd("capture-pane -p");
    // Every mode is switched off again and the shell's screen is back.
    EXPECT_EQ(Format("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag} #{cursor_flag} #{wrap_flag}"),
              "0 0 0 1 1");
    EXPECT_FALSE(ScreenHas("VORA key test"));
}

// GNU screen in tmux: screen passes a lone Esc on after its maptimeout, but
// holds every one while the program inside tracks the mouse, so under
// screen the program leaves the mouse off.
TEST_F(Tmux, UnderGnuScreenEscComesAloneAndTheMouseStaysOff) {
    if (std::system("command -v screen >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU screen is not installed";
    std::ofstream(Dir_ / "screenrc") << "maptimeout 10\n";
    Start("screen -c screenrc " + Vora + " --keytest; sleep 60");
    Cmd("set -sg escape-time 0");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("VORA key test"); })) << Cmd("capture-pane -p");
    for (int i = 0; i < 2; ++i) {
        Keys("Escape");
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        Keys("y");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(WaitFor([&] { return Screen()[7].find("   121      0  y") != std::string::npos; }))
        << Cmd("capture-pane -p");
    auto s = Screen();
    EXPECT_NE(s[4].find("    27      0  {Esc}"), std::string::npos) << s[4];
    EXPECT_NE(s[5].find("   121      0  y"), std::string::npos) << s[5];
    EXPECT_NE(s[6].find("    27      0  {Esc}"), std::string::npos) << s[6];
    EXPECT_EQ(Format("#{mouse_any_flag} #{mouse_standard_flag} #{mouse_button_flag}"), "0 0 0");
}

TEST_F(Tmux, TerminalIsRestoredWhenKilled) {
    StartVora("people");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("F10 - Menu"); })) << Cmd("capture-pane -p");
    std::string pid = VoraPid();
    // Without an id the kill command below would have no target.
    ASSERT_FALSE(pid.empty());
    ASSERT_EQ(std::system(("kill -TERM " + pid).c_str()), 0);
    // 143 is 128 + 15, the shell's status for an end by SIGTERM, so restoring the terminal must
    // not turn the kill into a normal exit.
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("EXIT=143"); })) << Cmd("capture-pane -p");
    EXPECT_EQ(Format("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag} #{cursor_flag} #{wrap_flag}"),
              "0 0 0 1 1");
    EXPECT_FALSE(ScreenHas("F10 - Menu"));
}

// The SGR parameters of every escape sequence in tmux's view of the pane.
std::vector<int> SgrParams(const std::string& text) {
    std::vector<int> params;
    for (size_t at = text.find("\x1b["); at != std::string::npos; at = text.find("\x1b[", at + 1)) {
        // Stops at the first byte that is neither digit nor semicolon. That byte tells what the
        // sequence does, and just those ending in m set colours and attributes.
        size_t end = text.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || text[end] != 'm') continue;
        // The text between the bracket and the m: ESC[1;7m gives "1;7", hence 1 and 7.
        std::istringstream in(text.substr(at + 2, end - at - 2));
        // An empty parameter counts as 0, as terminals take it: "1;;7" gives 1, 0 and 7.
        for (std::string p; std::getline(in, p, ';');) params.push_back(p.empty() ? 0 : std::stoi(p));
    }
    return params;
}

TEST_F(Tmux, NoColorGivesAMonochromeScreen) {
    Start("NO_COLOR=1 " + Vora + " people; sleep 60");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("F10 - Menu"); })) << Cmd("capture-pane -p");
    bool reverse = false;
    for (int p : SgrParams(Cmd("capture-pane -p -e"))) {
        EXPECT_FALSE((p >= 30 && p <= 38) || (p >= 40 && p <= 48) || (p >= 90 && p <= 107)) << "colour " << p;
        reverse = reverse || p == 7;
    }
    EXPECT_TRUE(reverse);  // the data fields stand out in reverse video
}

TEST_F(Tmux, SmallTerminalShowsANoticeUntilResized) {
    StartVora("people", 60, 20);
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("VORA needs at least 80 x 25 (now 60 x 20)"); }))
        << Cmd("capture-pane -p");
    // No key is sent before the next wait, so the program has to notice the new size by itself.
    Cmd("resize-window -x 100 -y 30");
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("F10 - Menu"); })) << Cmd("capture-pane -p");
    EXPECT_FALSE(ScreenHas("VORA needs"));
    Keys("Escape");  // keys work again
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("Close PEOPLE file ? (Y/n)"); })) << Cmd("capture-pane -p");
}

}  // namespace
