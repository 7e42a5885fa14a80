/*
 * Plays a list of scripted steps in place of a keyboard and mouse, and keeps one frame in place of
 * a screen. ReadKey moves through the steps, and a Snap step met on the way writes the frame last
 * presented as waiting, so Present has to come first. KeyWaiting looks ahead from the same
 * position without moving it, and a Mouse step leaves its report for ReadMouse.
 */
#include "platform/headless_console.h"

#include <cstdio>

#include "platform/cp437.h"

namespace vora::platform {

HeadlessConsole::HeadlessConsole(std::vector<ScriptStep> steps, Clock* clock, std::ostream* out, bool attrs)
    : steps_(std::move(steps)), clock_(clock), out_(out), attrs_(attrs) {
    // Scans the member because the parameter has already been moved from.
    for (const ScriptStep& s : steps_)
        if (s.kind == ScriptStep::Kind::Mouse) mouseSeen_ = true;
}

void HeadlessConsole::AddSteps(const std::vector<ScriptStep>& more) {
    // next_ is an index, so it stays valid when the vector grows, and a finished script resumes at
    // the first added step.
    steps_.insert(steps_.end(), more.begin(), more.end());
    for (const ScriptStep& s : more)
        if (s.kind == ScriptStep::Kind::Mouse) mouseSeen_ = true;
}

void HeadlessConsole::Present(const Frame& frame, bool waiting) {
    if (!waiting) return;
    frame_ = frame;
    if (watcher_) watcher_(frame_);
}

std::optional<KeyPair> HeadlessConsole::ReadKey(int /*timeoutMs*/) {
    while (next_ < steps_.size()) {
        const ScriptStep& s = steps_[next_++];
        switch (s.kind) {
            case ScriptStep::Kind::Key: return s.key;
            case ScriptStep::Kind::Ahead: break;  // the key after it is read like any other
            case ScriptStep::Kind::Snap: WriteScreen(); break;
            case ScriptStep::Kind::Wait:
                if (clock_) clock_->Advance(s.a);
                return std::nullopt;  // let the program see the time pass
            case ScriptStep::Kind::Mouse:
                // Script positions count from 1 and reports from 0: row 5, column 10 becomes 4, 9.
                mouse_ = {s.c, s.a - 1, s.b - 1};
                return std::nullopt;
        }
    }
    // Reached only after trailing Snap steps have been written.
    throw ScriptEnded{};
}

bool HeadlessConsole::KeyWaiting() {
    // A typed-ahead key stands waiting once every step before it has been
    // read; a screen written on the way is written when the key is read.
    for (size_t i = next_; i < steps_.size(); ++i) {
        // Snap then Ahead gives true; Wait then Ahead gives false until ReadKey has consumed the
        // Wait.
        if (steps_[i].kind == ScriptStep::Kind::Ahead) return true;
        if (steps_[i].kind != ScriptStep::Kind::Snap) return false;
    }
    return false;
}

MouseReport HeadlessConsole::ReadMouse() {
    MouseReport m = mouse_;
    // The position stays, so later reads still tell where the mouse is.
    mouse_.buttons = 0;  // one report per script step
    return m;
}

void HeadlessConsole::PlaceMouse(int row, int col) {
    mouse_.row = row;
    mouse_.col = col;
}

std::string HeadlessConsole::ScreenText(const Frame& frame, bool attrs) {
    std::string out;
    for (int r = 1; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenCols; ++c) AppendUtf8(out, Cp437ToUnicode(frame.at(r, c).ch));
        out += '\n';
    }
    if (attrs) {
        // Two hex digits and the terminating null.
        char hex[3];
        for (int r = 1; r <= kScreenRows; ++r) {
            for (int c = 1; c <= kScreenCols; ++c) {
                std::snprintf(hex, sizeof hex, "%02X", frame.at(r, c).attr);
                out += hex;
            }
            out += '\n';
        }
    }
    return out;
}

void HeadlessConsole::WriteScreen() {
    if (!out_) return;
    *out_ << ScreenText(frame_, attrs_);
    out_->flush();
}

}  // namespace vora::platform
