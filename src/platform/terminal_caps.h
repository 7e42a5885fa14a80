// What the terminal can do, from TERM, COLORTERM, NO_COLOR and terminfo.
#pragma once

#include <string>

#include "platform/key_decoder.h"
#include "platform/terminal_writer.h"

namespace vora::platform {

// The facts about the terminal that the choices below depend on.
struct TerminalEnv {
    std::string Term;       // TERM
    std::string ColorTerm;  // COLORTERM
    bool NoColor = false;   // NO_COLOR set and not empty
    int Colours = -1;       // terminfo "colors", -1 when unknown
    bool KnownToTerminfo = false;
    bool HasCursorStyle = false;  // terminfo "Ss" (DECSCUSR)
    bool InsideTmux = false;      // TMUX set: tmux, whatever TERM says
    bool InsideScreen = false;    // STY set: GNU screen (perhaps with tmux inside it or around it)
};

// Reads the environment and the terminfo entry of TERM.
TerminalEnv ReadTerminalEnv();

TerminalCaps ChooseCaps(const TerminalEnv& env);
TerminalKind ChooseKind(const TerminalEnv& env);
// The terminal reports the mouse when asked (xterm's SGR mouse modes). Not
// under GNU screen: while mouse tracking is on it holds back every lone Esc
// until another byte comes, so that Esc would never arrive alone.
bool ChooseMouse(const TerminalEnv& env);

}  // namespace vora::platform
