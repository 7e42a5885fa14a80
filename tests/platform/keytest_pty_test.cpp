// `vora --keytest` on a pseudo-terminal: bytes typed with real pauses
// between them, and the screen it draws read back through a small model of
// the terminal (cursor moves and characters are all the writer sends).
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/cp437.h"

namespace {

using namespace std::chrono_literals;

class KeyTestSession {
public:
    KeyTestSession() = default;
    KeyTestSession(const KeyTestSession&) = delete;
    KeyTestSession& operator=(const KeyTestSession&) = delete;

    void Start(const char* term) {
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        Pid_ = forkpty(&Fd_, nullptr, nullptr, &ws);
        ASSERT_GE(Pid_, 0);
        if (Pid_ == 0) {
            setenv("TERM", term, 1);
            unsetenv("TMUX");
            unsetenv("STY");
            execl(VORA_BINARY, "vora", "--keytest", static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    ~KeyTestSession() {
        if (Pid_ > 0 && !Ended_) {
            kill(Pid_, SIGKILL);
            waitpid(Pid_, nullptr, 0);
        }
        if (Fd_ >= 0) close(Fd_);
    }

    void Type(const char* bytes) { ASSERT_EQ(write(Fd_, bytes, strlen(bytes)), static_cast<ssize_t>(strlen(bytes))); }

    // Reads what the program writes until `done` holds or 10 seconds pass.
    template <class Done>
    bool ReadUntil(Done done) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            pollfd pfd{Fd_, POLLIN, 0};
            if (poll(&pfd, 1, 50) <= 0) continue;
            char buf[4096];
            ssize_t n = read(Fd_, buf, sizeof buf);
            if (n <= 0) return done();
            Take(std::string(buf, static_cast<size_t>(n)));
        }
        return true;
    }

    // Reads until the program has been quiet for 50 ms.
    void Drain() {
        for (;;) {
            pollfd pfd{Fd_, POLLIN, 0};
            if (poll(&pfd, 1, 50) <= 0) return;
            char buf[4096];
            ssize_t n = read(Fd_, buf, sizeof buf);
            if (n <= 0) return;
            Take(std::string(buf, static_cast<size_t>(n)));
        }
    }

    std::string Row(int row) const {
        std::string text;
        for (char32_t c : Screen_[static_cast<size_t>(row - 1)]) vora::platform::AppendUtf8(text, c);
        return text;
    }

    bool RowHas(int row, const std::string& text) const { return Row(row).find(text) != std::string::npos; }

    int ExitStatus() {
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + 10s;
        for (;;) {
            Drain();
            if (waitpid(Pid_, &status, WNOHANG) != 0) break;
            if (std::chrono::steady_clock::now() > until) return -1;
        }
        Ended_ = true;
        Drain();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Written_;  // every byte the program wrote

private:
    // Applies the program's output to the model screen.
    void Take(const std::string& bytes) {
        Written_ += bytes;
        Pending_ += bytes;
        size_t i = 0;
        while (i < Pending_.size()) {
            const auto b = static_cast<unsigned char>(Pending_[i]);
            if (b == 0x1b) {
                if (i + 1 >= Pending_.size()) break;
                if (Pending_[i + 1] != '[') {
                    i += 2;
                    continue;
                }
                size_t end = i + 2;
                while (end < Pending_.size() && !(Pending_[end] >= 0x40 && Pending_[end] <= 0x7e)) ++end;
                if (end >= Pending_.size()) break;
                const std::string params = Pending_.substr(i + 2, end - i - 2);
                if (Pending_[end] == 'H') {
                    Row_ = Col_ = 1;
                    if (size_t semi = params.find(';'); semi != std::string::npos) {
                        Row_ = std::atoi(params.substr(0, semi).c_str());
                        Col_ = std::atoi(params.substr(semi + 1).c_str());
                    }
                } else if (Pending_[end] == 'J' && params == "2") {
                    for (auto& line : Screen_) line.fill(U' ');
                }
                i = end + 1;
                continue;
            }
            if (b < 0x20) {
                ++i;
                continue;
            }
            char32_t cp = 0;
            const size_t used = vora::platform::DecodeUtf8(std::string_view(Pending_).substr(i), cp);
            if (used == 0) {
                if (Pending_.size() - i < 4) break;  // the rest of it is still to come
                ++i;
                continue;
            }
            if (Row_ >= 1 && Row_ <= 25 && Col_ >= 1 && Col_ <= 80)
                Screen_[static_cast<size_t>(Row_ - 1)][static_cast<size_t>(Col_ - 1)] = cp;
            ++Col_;
            i += used;
        }
        Pending_.erase(0, i);
    }

    pid_t Pid_ = -1;
    int Fd_ = -1;
    bool Ended_ = false;
    std::string Pending_;
    std::array<std::array<char32_t, 80>, 25> Screen_ = [] {
        std::array<std::array<char32_t, 80>, 25> s{};
        for (auto& line : s) line.fill(U' ');
        return s;
    }();
    int Row_ = 1, Col_ = 1;
};

// Esc, a pause longer than the Esc wait, then a key: Esc and then the key,
// never Alt with the key. Under GNU screen (which holds a lone Esc while
// mouse tracking is on) the mouse is never switched on.
TEST(KeyTestOnPty, EscThenAKeyAfterAPauseAndNoMouseUnderScreen) {
    struct Case {
        const char* Term;
        bool Mouse;
    } cases[] = {{"xterm-256color", true}, {"screen", false}, {"screen-256color", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Term);
        KeyTestSession vora;
        vora.Start(c.Term);
        ASSERT_TRUE(vora.ReadUntil([&] { return vora.RowHas(1, "VORA key test"); })) << vora.Written_;
        EXPECT_EQ(vora.Written_.find("\x1b[?1003h") != std::string::npos, c.Mouse);
        EXPECT_EQ(vora.Written_.find("\x1b[?1000h") != std::string::npos, c.Mouse);

        vora.Type("\x1b");
        std::this_thread::sleep_for(60ms);
        vora.Type("y");
        ASSERT_TRUE(vora.ReadUntil([&] { return vora.RowHas(6, "121") || vora.RowHas(5, "{A-Y}"); }))
            << vora.Row(5);
        EXPECT_TRUE(vora.RowHas(5, "    27      0  {Esc}")) << vora.Row(5);
        EXPECT_TRUE(vora.RowHas(6, "   121      0  y")) << vora.Row(6);

        vora.Type("\x1b");
        std::this_thread::sleep_for(60ms);
        vora.Type("\x1b");
        EXPECT_EQ(vora.ExitStatus(), 0);
        // Whatever was switched on is switched off again.
        EXPECT_EQ(vora.Written_.find("\x1b[?1003l") != std::string::npos, c.Mouse);
    }
}

}  // namespace
