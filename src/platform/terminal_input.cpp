#include "platform/terminal_input.h"

#include <algorithm>

namespace vora::platform {

std::optional<DecodedInput> TerminalInput::ReadInput(int timeoutMs) {
    const int64_t start = port_.NowMs();
    const int64_t deadline = start + std::max(timeoutMs, 0);
    for (;;) {
        if (auto key = TakeKey()) return key;
        const int64_t now = port_.NowMs();
        // While an Esc waits, only its own wait counts, longer or shorter
        // than the caller's; but bytes that keep coming (a control string
        // without end) hold the caller no longer than its timeout or one Esc
        // wait. What is left is settled by the next call.
        const int64_t esc = decoder_.WaitMs(now);
        const int64_t limit = esc >= 0 ? std::max(deadline, start + KeyDecoder::kEscWaitMs) : deadline;
        if (now >= limit) {
            Pump(0);
            return TakeKey();
        }
        Pump(static_cast<int>(esc >= 0 ? std::min(esc, limit - now) : limit - now));
    }
}

bool TerminalInput::KeyWaiting() {
    Pump(0);
    return !keys_.empty() || decoder_.WaitMs(port_.NowMs()) >= 0;
}

MouseReport TerminalInput::ReadMouse() {
    Pump(0);
    return tracker_.Read(port_.NowMs());
}

void TerminalInput::Pump(int waitMs) {
    const std::string bytes = port_.Read(waitMs);
    if (!bytes.empty()) decoder_.Feed(bytes, port_.NowMs(), port_.HeldMods());
    decoder_.Tick(port_.NowMs());
    while (decoder_.HasInput()) {
        DecodedInput in = decoder_.Take();
        switch (in.kind) {
            case DecodedInput::Kind::Mouse: tracker_.OnEvent(in.mouse, port_.NowMs()); break;
            case DecodedInput::Kind::Beep: port_.Bell(); break;
            case DecodedInput::Kind::Key:
                tracker_.EndHold();
                // Keys typed while the screen cannot be seen would act blindly.
                if (!port_.KeysBlind()) keys_.push_back(std::move(in));
                break;
        }
    }
}

std::optional<DecodedInput> TerminalInput::TakeKey() {
    if (keys_.empty()) return std::nullopt;
    DecodedInput in = std::move(keys_.front());
    keys_.pop_front();
    return in;
}

}  // namespace vora::platform
