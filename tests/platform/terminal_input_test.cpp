#include "platform/terminal_input.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "ui/keys.h"

namespace vora::platform {
namespace {

// A terminal whose bytes arrive at set moments, on a clock that moves only
// while the reader waits.
class ScriptedPort : public TerminalPort {
public:
    void At(int64_t ms, std::string bytes) { Arrivals_.push_back({ms, std::move(bytes)}); }
    int64_t NowMs() override { return Now_; }
    std::string Read(int waitMs) override {
        if (Arrivals_.empty() || Arrivals_.front().Ms > Now_ + waitMs) {
            Now_ += waitMs;
            return "";
        }
        Now_ = std::max(Now_, Arrivals_.front().Ms);
        std::string bytes = std::move(Arrivals_.front().Bytes);
        Arrivals_.pop_front();
        return bytes;
    }
    void Bell() override {}
    // Lets time pass with nobody reading.
    void Idle(int64_t ms) { Now_ += ms; }

private:
    struct Arrival {
        int64_t Ms;
        std::string Bytes;
    };
    std::deque<Arrival> Arrivals_;
    int64_t Now_ = 0;
};

constexpr KeyPair Chr(uint8_t c) { return {c, 0}; }
constexpr KeyPair Ext(uint8_t scan) { return {0, scan}; }

struct Arrival {
    int64_t Ms;
    const char* Bytes;
};

// The keys read one call after another with the caller's timeout, and the
// moment each was handed over.
struct Read {
    KeyPair Key;
    int64_t Ms;
    bool operator==(const Read&) const = default;
};

std::vector<Read> ReadAll(const std::vector<Arrival>& arrivals, int timeoutMs, TerminalKind kind) {
    ScriptedPort port;
    for (const Arrival& a : arrivals) port.At(a.Ms, a.Bytes);
    TerminalInput input(port, kind);
    std::vector<Read> reads;
    for (int calls = 0; calls < 20; ++calls) {
        if (auto in = input.ReadInput(timeoutMs)) reads.push_back({in->Key, port.NowMs()});
    }
    return reads;
}

void PrintTo(const Read& r, std::ostream* os) {
    *os << "(" << int(r.Key.First) << "," << int(r.Key.Second) << " at " << r.Ms << ")";
}

// A lone Esc is settled after its own short wait, however long the caller
// waits for a key: 250 ms with the mouse off and in the key test, 50 with it on.
TEST(TerminalInput, LoneEscIsSettledAfterItsOwnWaitWhateverTheTimeout) {
    const int64_t esc = KeyDecoder::EscWaitMs;
    struct Case {
        const char* What;
        std::vector<Arrival> Arrivals;
        int TimeoutMs;
        std::vector<Read> Reads;
    } cases[] = {
        {"Esc alone", {{0, "\x1b"}}, 250, {{Chr(key::Esc), esc}}},
        {"Esc, 40 ms, y", {{0, "\x1b"}, {40, "y"}}, 250, {{Chr(key::Esc), esc}, {Chr('y'), 40}}},
        {"Esc, 60 ms, y, mouse on", {{0, "\x1b"}, {60, "y"}}, 50, {{Chr(key::Esc), esc}, {Chr('y'), 60}}},
        {"Esc, 60 ms, y, no wait", {{0, "\x1b"}, {60, "y"}}, 0, {{Chr(key::Esc), esc}}},
        {"Esc and y within the wait: Alt-Y", {{0, "\x1b"}, {10, "y"}}, 250, {{Ext(key::AltY), 10}}},
        {"Esc and y in one read", {{0, "\x1by"}}, 250, {{Ext(key::AltY), 0}}},
        {"a sequence split between reads", {{0, "\x1b"}, {5, "OP"}}, 250, {{Ext(key::F1), 5}}},
        {"a sequence split after Esc [", {{0, "\x1b["}, {15, "15~"}}, 50, {{Ext(key::F5), 15}}},
        {"a sequence a byte a millisecond", {{0, "\x1b"}, {1, "["}, {2, "2"}, {3, "1"}, {4, "~"}}, 50,
         {{Ext(key::F10), 4}}},
        {"Esc Esc, 100 ms, x", {{0, "\x1b\x1b"}, {100, "x"}}, 250,
         {{Chr(key::Esc), esc}, {Chr(key::Esc), esc}, {Chr('x'), 100}}},
    };
    for (TerminalKind kind : {TerminalKind::Xterm, TerminalKind::Rxvt, TerminalKind::LinuxConsole})
        for (const Case& c : cases)
            EXPECT_EQ(ReadAll(c.Arrivals, c.TimeoutMs, kind), c.Reads) << c.What << ", kind " << int(kind);
}

// Bytes that keep coming without making a key hold the caller no longer
// than its timeout; an Esc that came late in a wait is settled by the next.
TEST(TerminalInput, ACallerIsHeldNoLongerThanItsTimeout) {
    ScriptedPort port;
    port.At(0, "\x1b]11;");  // a control string that never ends
    for (int64_t ms = 5; ms <= 1000; ms += 5) port.At(ms, "a");
    TerminalInput input(port, TerminalKind::Xterm);
    EXPECT_FALSE(input.ReadInput(50));
    EXPECT_LE(port.NowMs(), 50);

    ScriptedPort late;
    late.At(249, "\x1b");
    late.At(289, "y");
    TerminalInput second(late, TerminalKind::Xterm);
    EXPECT_FALSE(second.ReadInput(250));
    EXPECT_EQ(late.NowMs(), 250);
    auto esc = second.ReadInput(250);
    ASSERT_TRUE(esc);
    EXPECT_EQ(esc->Key, Chr(key::Esc));
    EXPECT_EQ(late.NowMs(), 249 + KeyDecoder::EscWaitMs);
    auto y = second.ReadInput(250);
    ASSERT_TRUE(y);
    EXPECT_EQ(y->Key, Chr('y'));
}

// A press whose release never comes (a paste, a terminal that drops it)
// repeats its button only until a key is typed.
TEST(TerminalInput, AnyKeyEndsAHeldButton) {
    ScriptedPort port;
    TerminalInput input(port, TerminalKind::Xterm);
    // Bytes that arrive now, taken in at once.
    auto arrive = [&](const char* bytes) {
        port.At(port.NowMs(), bytes);
        input.KeyWaiting();
    };
    arrive("\x1b[<0;41;11M");  // left pressed, never released
    port.Idle(100);
    EXPECT_EQ(input.ReadMouse().Buttons, 1);
    port.Idle(300);
    EXPECT_EQ(input.ReadMouse().Buttons, 1);  // held: it repeats
    arrive("x");
    port.Idle(300);
    EXPECT_EQ(input.ReadMouse().Buttons, 0);
    auto key = input.ReadInput(0);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->Key, Chr('x'));
    port.Idle(300);
    EXPECT_EQ(input.ReadMouse().Buttons, 0);
    arrive("\x1b[<0;41;11m");  // the late release changes nothing
    port.Idle(300);
    EXPECT_EQ(input.ReadMouse().Buttons, 0);
    arrive("\x1b[<2;41;11M");  // and the next press counts again
    port.Idle(100);
    EXPECT_EQ(input.ReadMouse().Buttons, 2);
}

}  // namespace
}  // namespace vora::platform
