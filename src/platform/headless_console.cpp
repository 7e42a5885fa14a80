#include "platform/headless_console.h"

#include <cstdio>

#include "platform/cp437.h"

namespace vora::platform {

HeadlessConsole::HeadlessConsole(std::vector<ScriptStep> steps, Clock* clock, std::ostream* out, bool attrs)
    : Steps_(std::move(steps)), Clock_(clock), Attrs_(attrs) {
    for (const ScriptStep& s : Steps_)
        if (s.Kind == ScriptStep::Kind::Mouse) MouseSeen_ = true;
    if (out)
        Write_ = [out](std::string_view screen) {
            out->write(screen.data(), static_cast<std::streamsize>(screen.size()));
            out->flush();
        };
}

void HeadlessConsole::AddSteps(const std::vector<ScriptStep>& more) {
    Steps_.insert(Steps_.end(), more.begin(), more.end());
    for (const ScriptStep& s : more)
        if (s.Kind == ScriptStep::Kind::Mouse) MouseSeen_ = true;
}

void HeadlessConsole::Present(const Frame& frame, bool waiting) {
    if (!waiting) return;
    if (!KeepAll_ && !Watcher_) {
        Shown_ = &frame;
        return;
    }
    Frame_ = frame;
    if (Watcher_) Watcher_(Frame_);
}

void HeadlessConsole::KeepShown() {
    if (Shown_) Frame_ = *Shown_;
}

// The program goes on and draws over the frame it showed: a screen the
// script writes before the next wait (a {Snap} read while a typed-ahead key
// is looked for) is that frame, so it is kept now.
void HeadlessConsole::Answered() {
    if (!Shown_) return;
    if (Next_ >= Steps_.size() || Steps_[Next_].Kind != ScriptStep::Kind::Key) KeepShown();
    Shown_ = nullptr;
}

std::optional<KeyPair> HeadlessConsole::ReadKey(int /*timeoutMs*/) {
    while (Next_ < Steps_.size()) {
        const ScriptStep& s = Steps_[Next_++];
        switch (s.Kind) {
            case ScriptStep::Kind::Key: Answered(); return s.Key;
            case ScriptStep::Kind::Ahead: break;  // the key after it is read like any other
            case ScriptStep::Kind::Snap: WriteScreen(); break;
            case ScriptStep::Kind::Wait:
                if (Clock_) Clock_->Advance(s.A);
                Answered();
                return std::nullopt;  // let the program see the time pass
            case ScriptStep::Kind::Mouse:
                Mouse_ = {s.C, s.A - 1, s.B - 1};
                Answered();
                return std::nullopt;
        }
    }
    KeepShown();
    throw ScriptEnded{};
}

bool HeadlessConsole::KeyWaiting() {
    // A typed-ahead key stands waiting once every step before it has been
    // read; a screen written on the way is written when the key is read.
    for (size_t i = Next_; i < Steps_.size(); ++i) {
        if (Steps_[i].Kind == ScriptStep::Kind::Ahead) return true;
        if (Steps_[i].Kind != ScriptStep::Kind::Snap) return false;
    }
    return false;
}

MouseReport HeadlessConsole::ReadMouse() {
    MouseReport m = Mouse_;
    Mouse_.Buttons = 0;  // one report per script step
    return m;
}

void HeadlessConsole::PlaceMouse(int row, int col) {
    Mouse_.Row = row;
    Mouse_.Col = col;
}

std::string HeadlessConsole::ScreenText(const Frame& frame, bool attrs) {
    // Room for every cell as the longest character, written through a pointer:
    // printable ASCII, most of any screen, stands for itself.
    std::string out(static_cast<size_t>(ScreenRows) * (ScreenCols * 3 + 1) + 1, '\0');
    char* put = out.data();
    const Cell* cell = frame.Cells.data();
    for (int r = 1; r <= ScreenRows; ++r) {
        for (const Cell* end = cell + ScreenCols; cell < end; ++cell) {
            const uint8_t ch = cell->Ch;
            if (ch >= 0x20 && ch < 0x7F) {
                *put++ = static_cast<char>(ch);
                continue;
            }
            put = PutUtf8(put, Cp437ToUnicode(ch));  // at most three bytes: every code is below 0x10000
        }
        *put++ = '\n';
    }
    out.resize(static_cast<size_t>(put - out.data()));
    if (attrs) {
        char hex[3];
        for (int r = 1; r <= ScreenRows; ++r) {
            for (int c = 1; c <= ScreenCols; ++c) {
                std::snprintf(hex, sizeof hex, "%02X", frame.at(r, c).Attr);
                out += hex;
            }
            out += '\n';
        }
    }
    return out;
}

void HeadlessConsole::WriteScreen() {
    KeepShown();
    if (Write_) Write_(ScreenText(Frame_, Attrs_));
}

}  // namespace vora::platform
