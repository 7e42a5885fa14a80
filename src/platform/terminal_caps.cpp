/*
 * Gathers facts about the terminal once, then derives colour, cursor, key and mouse choices from
 * them. The Choose functions look only at the TerminalEnv passed in, so a record filled by hand
 * gives the same answers as one from ReadTerminalEnv.
 */
#include "platform/terminal_caps.h"

#include <unistd.h>

#include <cstdlib>

// terminfo's header defines many short macros; it stays in this file alone.
#include <term.h>

namespace vora::platform {
namespace {

// Unset and empty variables look the same to the callers.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool IsLinuxConsole(const TerminalEnv& env) { return env.Term == "linux" || StartsWith(env.Term, "linux-"); }

}  // namespace

TerminalEnv ReadTerminalEnv() {
    TerminalEnv env;
    env.Term = Env("TERM");
    env.ColorTerm = Env("COLORTERM");
    env.NoColor = !Env("NO_COLOR").empty();
    env.InsideTmux = !Env("TMUX").empty();
    env.InsideScreen = !Env("STY").empty();
    int err = 0;
    // With a place for the error code, setupterm returns on an unknown terminal; with a null
    // pointer it would print a message and exit.
    if (!env.Term.empty() && setupterm(env.Term.c_str(), STDOUT_FILENO, &err) == 0) {
        env.KnownToTerminfo = true;
        env.Colours = tigetnum(const_cast<char*>("colors"));
        char* ss = tigetstr(const_cast<char*>("Ss"));
        // terminfo answers null for an absent capability and -1 for a name that is not a string
        // capability.
        env.HasCursorStyle = ss != nullptr && ss != reinterpret_cast<char*>(-1);
    }
    return env;
}

TerminalCaps ChooseCaps(const TerminalEnv& env) {
    TerminalCaps caps;
    // An unknown terminal is taken to be xterm-like, as nearly all are.
    int colours = env.KnownToTerminfo ? env.Colours : 16;
    // NO_COLOR and "dumb" win over COLORTERM. A known entry without a colour count has a negative
    // number here and also ends as Mono.
    if (env.NoColor || env.Term == "dumb" || colours < 8) {
        caps.Colour = ColourMode::Mono;
    } else if (env.ColorTerm == "truecolor" || env.ColorTerm == "24bit") {
        caps.Colour = ColourMode::TrueColour;
    } else if (colours < 16) {
        caps.Colour = ColourMode::Eight;
    } else {
        caps.Colour = ColourMode::Sixteen;
    }
    // Tested first, so that a terminfo "Ss" entry cannot choose Decscusr for the console.
    if (IsLinuxConsole(env)) {
        caps.Cursor = CursorStyle::LinuxConsole;
    } else if (env.HasCursorStyle || StartsWith(env.Term, "xterm") || StartsWith(env.Term, "tmux") ||
               StartsWith(env.Term, "screen") || StartsWith(env.Term, "alacritty") ||
               StartsWith(env.Term, "foot") || StartsWith(env.Term, "vte")) {
        caps.Cursor = CursorStyle::Decscusr;
    } else {
        caps.Cursor = CursorStyle::None;
    }
    return caps;
}

TerminalKind ChooseKind(const TerminalEnv& env) {
    if (IsLinuxConsole(env)) return TerminalKind::LinuxConsole;
    if (StartsWith(env.Term, "rxvt")) return TerminalKind::Rxvt;
    return TerminalKind::Xterm;
}

bool ChooseMouse(const TerminalEnv& env) {
    // tmux may call itself "screen" too; it lets Esc through.
    const bool gnuScreen = StartsWith(env.Term, "screen") && (env.InsideScreen || !env.InsideTmux);
    return !IsLinuxConsole(env) && env.Term != "dumb" && !gnuScreen;
}

}  // namespace vora::platform
