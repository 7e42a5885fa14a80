/*
 * Runs the program's full-screen terminal: raw mode, frames out, keys and mouse in, and the old
 * state back at the end. Open saves the settings and the leaving text in g_restore, installs the
 * handlers and calls Enter; Leave, a fatal signal or exit then goes through RestoreTerminal.
 * Present keeps the last frame so that Show can draw it again after a resize or a Resume.
 * TerminalInput fetches its bytes through the private TerminalPort methods, and Read there also
 * handles pending resizes.
 */
#include "platform/terminal_console.h"

#include <errno.h>
#include <linux/tiocl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/key_script.h"
#include "platform/terminal_caps.h"
#include "platform/terminal_input.h"
#include "platform/terminal_writer.h"

namespace vora::platform {
namespace {

constexpr int64_t PresentIntervalMs = 50;  // at most about 20 updates a second while working

// Switching the terminal into the program's modes and back. The mouse and
// meta modes are asked for only where the terminal knows them.
constexpr char EnterScreen[] = "\x1b[?1049h\x1b[?7l";
// The first sequence saves the terminal's own meta setting and the second turns the mode on;
// LeaveMeta restores the saved one.
constexpr char EnterMeta[] = "\x1b[?1036s\x1b[?1036h";
constexpr char EnterMouse[] = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
// CAN ends any escape sequence that a fault cut short, so that the modes
// below are read as sequences of their own.
constexpr char CancelSequence[] = "\x18";
constexpr char LeaveMouse[] = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
constexpr char LeaveMeta[] = "\x1b[?1036r";
constexpr char LeaveScreenXterm[] = "\x1b[0m\x1b[0 q\x1b[?7h\x1b[?1049l\x1b[?25h";
// Unlike the xterm text, this one does not leave the alternate screen but homes the cursor and
// clears.
constexpr char LeaveScreenLinux[] = "\x1b[0m\x1b[?0c\x1b[?25h\x1b[?7h\x1b[H\x1b[2J";

// What a signal handler needs to give the terminal back. A handler can
// reach no object, so this one record is file-wide; it is filled before the
// terminal is changed and only read by the handler.
struct RestoreRecord {
    // Non-zero while the terminal is in the program's modes and has to be given back.
    volatile sig_atomic_t Active = 0;
    termios Saved{};
    char Leave[160] = {};
    size_t LeaveLen = 0;
};
RestoreRecord g_restore;
constexpr int TerminationSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE};
// Set by the SIGWINCH handler and by Enter, and cleared by Show, which does the real work outside
// the handler.
volatile sig_atomic_t g_resized = 0;

// EAGAIN is tried again at once, since standard output may be non-blocking; other errors drop the
// rest, as there is nowhere to report them.
void WriteAll(int fd, const char* data, size_t len) {
    while (len > 0) {
        ssize_t n = ::write(fd, data, len);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return;
        }
        data += n;
        len -= static_cast<size_t>(n);
    }
}

// Async-signal-safe: only write, tcflush and tcsetattr.
void RestoreTerminal() {
    if (!g_restore.Active) return;
    // Leave, a signal handler and atexit may all come here; clearing the flag makes the later
    // calls do nothing.
    g_restore.Active = 0;
    // Mouse reports are switched off before the input is flushed, so that reports already under
    // way are thrown out too and do not show up at the shell prompt.
    WriteAll(STDOUT_FILENO, g_restore.Leave, g_restore.LeaveLen);
    tcflush(STDIN_FILENO, TCIFLUSH);  // keys typed but not read are not left to the shell
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_restore.Saved);
}

void OnFatalSignal(int sig) {
    RestoreTerminal();
    // With the default action back, raising the signal again ends the process by that signal, so
    // the parent sees the true cause. The signal is blocked while its handler runs and takes
    // effect on return.
    signal(sig, SIG_DFL);
    raise(sig);
}

void OnResize(int) { g_resized = 1; }

void InstallSignalHandlers() {
    // The handlers and the atexit entry serve the whole process, so a second console must not add
    // them again.
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction sa {};
    sa.sa_handler = OnFatalSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    for (int sig : TerminationSignals) sigaction(sig, &sa, nullptr);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &sa, nullptr);
    struct sigaction winch {};
    winch.sa_handler = OnResize;
    sigemptyset(&winch.sa_mask);
    sigaction(SIGWINCH, &winch, nullptr);
    std::atexit(RestoreTerminal);
}

// A steady clock, so that setting the system time cannot hold back frames.
int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The program sees a Console; the private TerminalPort side is for Input_ alone.
class TerminalConsole : public Console, private TerminalPort {
public:
    TerminalConsole(const TerminalEnv& env)
        : Caps_(ChooseCaps(env)),
          Kind_(ChooseKind(env)),
          Mouse_(ChooseMouse(env)),
          Writer_(Caps_),
          Input_(*this, Kind_) {}

    ~TerminalConsole() override { Leave(); }

    bool Open(std::string& error) {
        termios saved{};
        if (tcgetattr(STDIN_FILENO, &saved) != 0) {
            error = "cannot read the terminal settings: " + std::string(std::strerror(errno));
            return false;
        }
        // The record must be complete before the handlers are installed and before Enter sets
        // Active, as a signal may need it from then on.
        g_restore.Saved = saved;
        std::string leave = CancelSequence;
        if (Mouse_) leave += LeaveMouse;
        if (Kind_ == TerminalKind::Xterm) leave += LeaveMeta;
        leave += Kind_ == TerminalKind::LinuxConsole ? LeaveScreenLinux : LeaveScreenXterm;
        // The longest text, xterm with mouse, takes 1 + 32 + 8 + 28 = 69 bytes, well within the
        // 160. A longer one would be cut, so enlarge the array when adding sequences.
        g_restore.LeaveLen = std::min(leave.size(), sizeof g_restore.Leave);
        std::memcpy(g_restore.Leave, leave.data(), g_restore.LeaveLen);
        InstallSignalHandlers();
        return Enter(error);
    }

    void Present(const Frame& frame, bool waiting) override {
        const int64_t now = SteadyMs();
        // While the program works, a frame that comes too early is dropped, not kept: after one at
        // 1000 ms, a frame at 1030 is lost and one at 1050 is drawn. A frame shown while waiting
        // for a key is not held back, so the user sees the latest state.
        if (!waiting && now - LastPresentMs_ < PresentIntervalMs) return;
        LastPresentMs_ = now;
        Last_ = frame;
        HaveFrame_ = true;
        Show();
    }

    // The same test as in Present, so a caller can tell beforehand whether a frame would be
    // dropped.
    bool FrameDue() override { return SteadyMs() - LastPresentMs_ >= PresentIntervalMs; }

    bool KeyWaiting() override { return Input_.KeyWaiting(); }

    std::optional<KeyPair> ReadKey(int timeoutMs) override {
        auto in = Input_.ReadInput(timeoutMs);
        if (!in) return std::nullopt;
        return in->Key;
    }

    // A key with the bytes it came from (the key test shows both).
    std::optional<DecodedInput> ReadInput(int timeoutMs) { return Input_.ReadInput(timeoutMs); }

    // Goes through Write, so a suspended console does not beep.
    void Bell() override { Write("\a"); }

    int DisplayType() const override { return Caps_.Colour == ColourMode::Mono ? 0 : 4; }

    bool MousePresent() override { return Mouse_; }

    MouseReport ReadMouse() override { return Input_.ReadMouse(); }

    void PlaceMouse(int row, int col) override { Input_.PlaceMouse(row, col); }

    // Gives the terminal to another program; Entered_ is then false, and Write sends nothing until
    // Resume.
    void Suspend() override { Leave(); }

    void Resume() override {
        std::string error;
        if (Enter(error) && HaveFrame_) Show();
    }

private:
    bool Enter(std::string& error) {
        // Starts from the settings saved by Open, not the current ones, so changes made by another
        // program during a Suspend do not carry over.
        termios raw = g_restore.Saved;
        // Without ICRNL, Enter arrives as 13 and stays distinct from Ctrl-J, 10; without IXON,
        // Ctrl-S and Ctrl-Q arrive as keys.
        raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON | INLCR | IGNCR);
        raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        raw.c_cflag |= CS8;
        // Without ISIG, Ctrl-C is an ordinary byte, 3, and raises no signal; without ICANON, bytes
        // arrive before the line is ended.
        raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        // Set before the change, so that a signal arriving just after tcsetattr still restores the
        // terminal.
        g_restore.Active = 1;
        if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) {
            error = "cannot set the terminal to raw mode: " + std::string(std::strerror(errno));
            RestoreTerminal();
            return false;
        }
        std::string enter = EnterScreen;
        if (Kind_ == TerminalKind::Xterm) enter += EnterMeta;
        if (Mouse_) enter += EnterMouse;
        // Must come before Write, which sends nothing while this is false.
        Entered_ = true;
        Write(enter);
        // The screen was just switched, so what the writer remembers having drawn no longer holds.
        Writer_.Invalidate();
        NoticeShown_ = false;
        g_resized = 1;  // read the size before the first frame
        return true;
    }

    void Leave() {
        // Makes a second call harmless, as when the destructor follows a Suspend.
        if (!Entered_) return;
        Entered_ = false;
        RestoreTerminal();
    }

    // Termination signals wait until a write is complete, so that the
    // terminal is never left inside a half-written sequence.
    void Write(std::string_view bytes) {
        if (!Entered_) return;
        sigset_t block, old;
        sigemptyset(&block);
        for (int sig : TerminationSignals) sigaddset(&block, sig);
        sigprocmask(SIG_BLOCK, &block, &old);
        WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
        // A termination signal that arrived meanwhile is delivered here. The old mask is put back
        // whole, so signals that were blocked before stay blocked.
        sigprocmask(SIG_SETMASK, &old, nullptr);
    }

    void ReadSize() {
        winsize ws{};
        // Some terminals report 0 x 0; the last known size is then kept, at first ScreenRows by
        // ScreenCols.
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
            Cols_ = ws.ws_col;
            Rows_ = ws.ws_row;
        }
    }

    // Draws the last frame, or the notice while the terminal is too small.
    void Show() {
        if (g_resized) {
            // Cleared before the size is read: a resize that arrives in between sets it again and
            // is handled next time, where clearing it afterwards would lose it.
            g_resized = 0;
            ReadSize();
            Writer_.Invalidate();
        }
        if (Rows_ < ScreenRows || Cols_ < ScreenCols) {
            if (!NoticeShown_) {
                std::string text = SmallTerminalNotice(Cols_, Rows_);
                Write("\x1b[0m\x1b[H\x1b[2J\x1b[?25l" + text);
                NoticeShown_ = true;
                // The notice has overwritten the frame, so the next Render cannot build on what
                // was drawn before.
                Writer_.Invalidate();
            }
            return;
        }
        NoticeShown_ = false;
        if (HaveFrame_) Write(Writer_.Render(Last_));
    }

    // The terminal as the key reader sees it.
    int64_t NowMs() override { return SteadyMs(); }

    int HeldMods() override {
        // Only the Linux console can be asked for held keys; elsewhere the answer is no modifiers.
        if (Kind_ != TerminalKind::LinuxConsole) return 0;
        // One byte serves both ways: it carries the request in and the shift state out. A state of
        // 0x05 gives Shift and Ctrl.
        char arg = TIOCL_GETSHIFTSTATE;
        if (ioctl(STDIN_FILENO, TIOCLINUX, &arg) != 0) return 0;
        const int state = static_cast<unsigned char>(arg);
        int m = 0;
        if (state & 0x01) m |= mods::Shift;  // KG_SHIFT
        if (state & 0x04) m |= mods::Ctrl;   // KG_CTRL
        if (state & 0x08) m |= mods::Alt;    // KG_ALT
        return m;
    }

    // True while the notice hides the frame, when the user cannot see what a key would act on.
    bool KeysBlind() override { return NoticeShown_; }

    // Returns what one read gives, up to 512 bytes, or an empty string after a timeout or an
    // interrupting signal.
    std::string Read(int waitMs) override {
        if (g_resized && HaveFrame_) Show();
        std::string bytes;
        pollfd pfd{STDIN_FILENO, POLLIN, 0};
        int ready = ::poll(&pfd, 1, waitMs);
        if (ready > 0 && (pfd.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
            char buf[512];
            ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n > 0) {
                bytes.assign(buf, static_cast<size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                // The terminal went away (hang-up): nothing more can be read.
                Leave();
                // _Exit runs neither destructors nor atexit functions, so Leave has to come first.
                std::_Exit(1);
            }
        }
        // A resize during the wait ends poll with EINTR; drawing here shows the new layout without
        // waiting for a key.
        if (g_resized && HaveFrame_) Show();
        return bytes;
    }

    // Members are built in this order: Writer_ needs Caps_ and Input_ needs Kind_, so both must
    // stay above them.
    TerminalCaps Caps_;
    TerminalKind Kind_;
    bool Mouse_;
    ScreenWriter Writer_;
    TerminalInput Input_;
    Frame Last_;
    bool HaveFrame_ = false;
    bool Entered_ = false;
    bool NoticeShown_ = false;
    int Rows_ = ScreenRows, Cols_ = ScreenCols;
    // Lets the first frame through even if the clock reads 0, as 0 - (-50) reaches the interval.
    int64_t LastPresentMs_ = -PresentIntervalMs;
};

}  // namespace

std::string SmallTerminalNotice(int cols, int rows) {
    return "VORA needs at least 80 x 25 (now " + std::to_string(cols) + " x " + std::to_string(rows) + ")";
}

std::unique_ptr<Console> OpenTerminalConsole(std::string& error) {
    // Both are needed: keys and settings come from standard input, drawing and size go through
    // standard output.
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        error = "standard input and output must be a terminal";
        return nullptr;
    }
    auto console = std::make_unique<TerminalConsole>(ReadTerminalEnv());
    if (!console->Open(error)) return nullptr;
    return console;
}

// Shows keys as they are decoded until Esc comes twice in a row. Returns 0 then, or 2 when the
// terminal cannot be used.
int RunKeyTest() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "vora: the key test needs a terminal\n");
        return 2;
    }
    std::string error;
    TerminalConsole console(ReadTerminalEnv());
    if (!console.Open(error)) {
        std::fprintf(stderr, "vora: %s\n", error.c_str());
        return 2;
    }
    // Rows 5 to 24 give room for the last 20 keys; older ones drop off the top.
    constexpr int FirstLine = 5, LastLine = 24;
    Frame frame;
    frame.CursorVisible = false;
    // Fills the whole row, so a short line wipes out a longer one before it; text past the last
    // column is cut.
    auto put = [&frame](int row, const std::string& cp437) {
        for (int col = 1; col <= ScreenCols; ++col)
            frame.at(row, col) = {static_cast<uint8_t>(col <= static_cast<int>(cp437.size()) ? cp437[col - 1] : ' '),
                                  0x07};
    };
    put(1, " VORA key test: each key shows its pair, its key-script name and the bytes sent.");
    put(2, " Esc twice ends.  Ctrl-_ then S, C or A: Shift, Ctrl or Alt with the next key;");
    put(3, " Ctrl-^ then 1 ... 9, 0: F1 ... F10.");
    put(4, " first second  name          bytes");
    std::deque<std::string> lines;
    bool escBefore = false;
    for (;;) {
        for (int i = 0; i < LastLine - FirstLine + 1; ++i)
            put(FirstLine + i, i < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(i)] : "");
        console.Present(frame, true);
        auto in = console.ReadInput(250);
        if (!in) continue;
        char head[24];
        // A typed symbol shows its code; its name tells it from the control key.
        std::snprintf(head, sizeof head, " %5d %6d  ", in->Key.Symbol ? in->Key.Symbol : in->Key.First,
                      in->Key.Second);
        // In CP437 each character is one byte, so padding by size keeps the columns in line.
        std::string name = Utf8ToCp437(KeyName(in->Key));
        name.resize(std::max<size_t>(name.size(), 12), ' ');
        std::string bytes;
        // Unsigned, so that a byte such as 0xE9 prints as "e9" and is not widened to a negative
        // number.
        for (unsigned char b : in->Raw) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02x ", b);
            bytes += hex;
        }
        lines.push_back(head + name + "  " + bytes);
        if (lines.size() > static_cast<size_t>(LastLine - FirstLine + 1)) lines.pop_front();
        // Any other key in between resets the count, but a 250 ms wait without input does not, so
        // the two Esc may be far apart.
        const bool esc = in->Key == KeyPair{27, 0};
        if (esc && escBefore) break;
        escBefore = esc;
    }
    return 0;
}

}  // namespace vora::platform
