/*
 * A table of terminal descriptions is run through ChooseCaps, ChooseKind and ChooseMouse, which
 * take a plain TerminalEnv, so the process's real environment is never changed. The cases after
 * the table cover tmux, GNU screen and a terminal unknown to terminfo.
 */
#include "platform/terminal_caps.h"

#include <gtest/gtest.h>

namespace vora::platform {
namespace {

TEST(TerminalCaps, ColoursCursorAndKindFromTheEnvironment) {
    struct Case {
        const char* Term;
        const char* ColorTerm;
        bool NoColor;
        // With no COLORTERM or NO_COLOR, 256 gives Sixteen, 8 gives Eight and -1 gives Mono. The
        // last check below also has -1 but expects Sixteen, because there terminfo has no entry at
        // all.
        int Colours;
        bool Ss;
        ColourMode Colour;
        CursorStyle Cursor;
        TerminalKind Kind;
        bool Mouse;
    } cases[] = {
        {"xterm-256color", "", false, 256, true, ColourMode::Sixteen, CursorStyle::Decscusr, TerminalKind::Xterm, true},
        {"xterm-256color", "truecolor", false, 256, true, ColourMode::TrueColour, CursorStyle::Decscusr,
         TerminalKind::Xterm, true},
        {"xterm-kitty", "24bit", false, 256, true, ColourMode::TrueColour, CursorStyle::Decscusr, TerminalKind::Xterm,
         true},
        {"xterm-256color", "truecolor", true, 256, true, ColourMode::Mono, CursorStyle::Decscusr, TerminalKind::Xterm,
         true},  // NO_COLOR wins
        {"xterm", "", false, 8, false, ColourMode::Eight, CursorStyle::Decscusr, TerminalKind::Xterm, true},
        {"screen", "", false, 8, false, ColourMode::Eight, CursorStyle::Decscusr, TerminalKind::Xterm, false},
        {"screen-256color", "", false, 256, false, ColourMode::Sixteen, CursorStyle::Decscusr, TerminalKind::Xterm,
         false},
        {"rxvt-unicode-256color", "", false, 256, false, ColourMode::Sixteen, CursorStyle::None, TerminalKind::Rxvt,
         true},
        {"rxvt", "", false, 8, false, ColourMode::Eight, CursorStyle::None, TerminalKind::Rxvt, true},
        {"tmux-256color", "", false, 256, true, ColourMode::Sixteen, CursorStyle::Decscusr, TerminalKind::Xterm, true},
        {"linux", "", false, 8, false, ColourMode::Eight, CursorStyle::LinuxConsole, TerminalKind::LinuxConsole,
         false},
        {"vt100", "", false, -1, false, ColourMode::Mono, CursorStyle::None, TerminalKind::Xterm, true},
        {"dumb", "", false, -1, false, ColourMode::Mono, CursorStyle::None, TerminalKind::Xterm, false},
    };
    for (const Case& c : cases) {
        // The fields are filled by position, so a change to their order in TerminalEnv must be
        // followed here and in the cases below.
        TerminalEnv env{c.Term, c.ColorTerm, c.NoColor, c.Colours, true, c.Ss};
        TerminalCaps caps = ChooseCaps(env);
        EXPECT_EQ(caps.Colour, c.Colour) << c.Term << " " << c.ColorTerm;
        EXPECT_EQ(caps.Cursor, c.Cursor) << c.Term;
        EXPECT_EQ(ChooseKind(env), c.Kind) << c.Term;
        EXPECT_EQ(ChooseMouse(env), c.Mouse) << c.Term;
    }
    // tmux calling itself screen keeps the mouse: it lets a lone Esc through.
    TerminalEnv tmux{"screen", "", false, 8, true, false, true};
    // The table's screen row has the mouse off; the seventh value is what turns it on here.
    EXPECT_TRUE(ChooseMouse(tmux));
    // GNU screen run from a tmux pane keeps TMUX, and has STY.
    TerminalEnv screenInTmux{"screen", "", false, 8, true, false, true, true};
    // With both of the last two values set, the eighth outweighs the seventh.
    EXPECT_FALSE(ChooseMouse(screenInTmux));
    // A terminal that terminfo does not know is taken as xterm-like.
    EXPECT_EQ(ChooseCaps({"someterm", "", false, -1, false, false}).Colour, ColourMode::Sixteen);
}

}  // namespace
}  // namespace vora::platform
