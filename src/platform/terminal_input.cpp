#include "platform/terminal_input.h"

#include <algorithm>

namespace vora::platform {

std::optional<DecodedInput> TerminalInput::ReadInput(int timeoutMs) {
    const int64_t start = Port_.NowMs();
    const int64_t deadline = start + std::max(timeoutMs, 0);
    for (;;) {
        if (auto key = TakeKey()) return key;
        const int64_t now = Port_.NowMs();
        // While an Esc waits, only its own wait counts, longer or shorter
        // than the caller's; but bytes that keep coming (a control string
        // without end) hold the caller no longer than its timeout or one Esc
        // wait. What is left is settled by the next call.
        const int64_t esc = Decoder_.WaitMs(now);
        const int64_t limit = esc >= 0 ? std::max(deadline, start + KeyDecoder::EscWaitMs) : deadline;
        if (now >= limit) {
            Pump(0);
            return TakeKey();
        }
        Pump(static_cast<int>(esc >= 0 ? std::min(esc, limit - now) : limit - now));
    }
}

bool TerminalInput::KeyWaiting() {
    Pump(0);
    return !Keys_.empty() || Decoder_.WaitMs(Port_.NowMs()) >= 0;
}

MouseReport TerminalInput::ReadMouse() {
    Pump(0);
    return Tracker_.Read(Port_.NowMs());
}

void TerminalInput::Pump(int waitMs) {
    const std::string bytes = Port_.Read(waitMs);
    if (!bytes.empty()) Decoder_.Feed(bytes, Port_.NowMs(), Port_.HeldMods());
    Decoder_.Tick(Port_.NowMs());
    while (Decoder_.HasInput()) {
        DecodedInput in = Decoder_.Take();
        switch (in.Kind) {
            case DecodedInput::Kind::Mouse: Tracker_.OnEvent(in.Mouse, Port_.NowMs()); break;
            case DecodedInput::Kind::Beep: Port_.Bell(); break;
            case DecodedInput::Kind::Key:
                Tracker_.EndHold();
                // Keys typed while the screen cannot be seen would act blindly.
                if (!Port_.KeysBlind()) Keys_.push_back(std::move(in));
                break;
        }
    }
}

std::optional<DecodedInput> TerminalInput::TakeKey() {
    if (Keys_.empty()) return std::nullopt;
    DecodedInput in = std::move(Keys_.front());
    Keys_.pop_front();
    return in;
}

}  // namespace vora::platform
