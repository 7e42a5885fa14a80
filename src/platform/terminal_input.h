// The reading side of the terminal console: bytes from the terminal go
// through the key decoder into a queue of keys and into the mouse tracker.
// The terminal itself is behind `TerminalPort`, so that the read loop, and
// with it every timing rule, runs in tests on a clock that moves only when
// the loop waits.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/terminal_mouse.h"

namespace vora::platform {

class TerminalPort {
public:
    virtual ~TerminalPort() = default;
    // Milliseconds on a steady count.
    virtual int64_t NowMs() = 0;
    // Waits up to `waitMs` (0: not at all) for bytes and returns those that
    // came (empty when none did).
    virtual std::string Read(int waitMs) = 0;
    // Shift, Ctrl and Alt as held on the keyboard now, where the terminal
    // can tell (the Linux console); 0 elsewhere.
    virtual int HeldMods() { return 0; }
    virtual void Bell() = 0;
    // True while keys must be dropped (the screen cannot be seen).
    virtual bool KeysBlind() { return false; }
};

class TerminalInput {
public:
    TerminalInput(TerminalPort& port, TerminalKind kind) : Port_(port), Decoder_(kind) {}

    // Waits up to `timeoutMs` for a key. A lone Esc that came is settled
    // after its own short wait, whatever the timeout: longer would turn a
    // key typed soon after it into Alt with that key, shorter would split
    // a sequence.
    std::optional<DecodedInput> ReadInput(int timeoutMs);
    // True when a key has come (or an Esc is being settled).
    bool KeyWaiting();
    MouseReport ReadMouse();
    void PlaceMouse(int row, int col) { Tracker_.Place(row, col); }

private:
    // Reads what arrives within `waitMs` and decodes it.
    void Pump(int waitMs);
    std::optional<DecodedInput> TakeKey();

    TerminalPort& Port_;
    KeyDecoder Decoder_;
    MouseTracker Tracker_;
    std::deque<DecodedInput> Keys_;
};

}  // namespace vora::platform
