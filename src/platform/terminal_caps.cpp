#include "platform/terminal_caps.h"

#include <unistd.h>

#include <cstdlib>

// terminfo's header defines many short macros; it stays in this file alone.
#include <term.h>

namespace vora::platform {
namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool IsLinuxConsole(const TerminalEnv& env) { return env.term == "linux" || StartsWith(env.term, "linux-"); }

}  // namespace

TerminalEnv ReadTerminalEnv() {
    TerminalEnv env;
    env.term = Env("TERM");
    env.colorTerm = Env("COLORTERM");
    env.noColor = !Env("NO_COLOR").empty();
    env.insideTmux = !Env("TMUX").empty();
    env.insideScreen = !Env("STY").empty();
    int err = 0;
    if (!env.term.empty() && setupterm(env.term.c_str(), STDOUT_FILENO, &err) == 0) {
        env.knownToTerminfo = true;
        env.colours = tigetnum(const_cast<char*>("colors"));
        char* ss = tigetstr(const_cast<char*>("Ss"));
        env.hasCursorStyle = ss != nullptr && ss != reinterpret_cast<char*>(-1);
    }
    return env;
}

TerminalCaps ChooseCaps(const TerminalEnv& env) {
    TerminalCaps caps;
    // An unknown terminal is taken to be xterm-like, as nearly all are.
    int colours = env.knownToTerminfo ? env.colours : 16;
    if (env.noColor || env.term == "dumb" || colours < 8) {
        caps.colour = ColourMode::Mono;
    } else if (env.colorTerm == "truecolor" || env.colorTerm == "24bit") {
        caps.colour = ColourMode::TrueColour;
    } else if (colours < 16) {
        caps.colour = ColourMode::Eight;
    } else {
        caps.colour = ColourMode::Sixteen;
    }
    if (IsLinuxConsole(env)) {
        caps.cursor = CursorStyle::LinuxConsole;
    } else if (env.hasCursorStyle || StartsWith(env.term, "xterm") || StartsWith(env.term, "tmux") ||
               StartsWith(env.term, "screen") || StartsWith(env.term, "alacritty") ||
               StartsWith(env.term, "foot") || StartsWith(env.term, "vte")) {
        caps.cursor = CursorStyle::Decscusr;
    } else {
        caps.cursor = CursorStyle::None;
    }
    return caps;
}

TerminalKind ChooseKind(const TerminalEnv& env) {
    if (IsLinuxConsole(env)) return TerminalKind::LinuxConsole;
    if (StartsWith(env.term, "rxvt")) return TerminalKind::Rxvt;
    return TerminalKind::Xterm;
}

bool ChooseMouse(const TerminalEnv& env) {
    // tmux may call itself "screen" too; it lets Esc through.
    const bool gnuScreen = StartsWith(env.term, "screen") && (env.insideScreen || !env.insideTmux);
    return !IsLinuxConsole(env) && env.term != "dumb" && !gnuScreen;
}

}  // namespace vora::platform
