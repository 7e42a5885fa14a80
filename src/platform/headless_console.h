// The headless console: the same cell buffer, keys from a script, no
// terminal. Screens are written as 25 lines of 80 characters.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_script.h"

namespace vora::platform {

// Thrown when the program waits for a key after the script is used up.
struct ScriptEnded {};

class HeadlessConsole : public Console {
public:
    // `out` receives the screens; `clock` is advanced by {Wait N}.
    HeadlessConsole(std::vector<ScriptStep> steps, Clock* clock, std::ostream* out, bool attrs);

    void Present(const Frame& frame, bool waiting) override;
    bool FrameDue() override { return false; }  // only the frames awaiting a key are kept
    // The script types each key when it is asked for, except a key marked
    // {Ahead}, which stands waiting before that.
    bool KeyWaiting() override;
    std::optional<KeyPair> ReadKey(int timeoutMs) override;
    void Bell() override { ++Bells_; }
    int DisplayType() const override { return DisplayType_; }
    bool MousePresent() override { return MouseSeen_; }
    MouseReport ReadMouse() override;
    void PlaceMouse(int row, int col) override;

    void SetClock(Clock* clock) { Clock_ = clock; }
    // Called with every frame shown while the program waits for a key.
    void OnWait(std::function<void(const Frame&)> watcher) { Watcher_ = std::move(watcher); }
    void SetDisplayType(int type) { DisplayType_ = type; }
    // For a run that only writes screens (--keys): a frame shown while the
    // program waits is copied when a screen is written, not at every wait,
    // and frame() holds only the screens written.
    void KeepWrittenFramesOnly() { KeepAll_ = false; }
    // Screens go to `write` instead of the stream given when made.
    void WriteScreensTo(std::function<void(std::string_view)> write) { Write_ = std::move(write); }
    // Writes the last frame to the output.
    void WriteScreen();
    const Frame& frame() const { return Frame_; }
    int bells() const { return Bells_; }
    bool Finished() const { return Next_ >= Steps_.size(); }
    void AddSteps(const std::vector<ScriptStep>& more);

    static std::string ScreenText(const Frame& frame, bool attrs);

private:
    std::vector<ScriptStep> Steps_;
    size_t Next_ = 0;
    Clock* Clock_;
    std::function<void(std::string_view)> Write_;  // where the screens go, if anywhere
    bool Attrs_;
    Frame Frame_;
    bool KeepAll_ = true;
    // The frame shown at the wait now being answered, while the program has
    // drawn nothing since (from the wait until ReadKey returns).
    const Frame* Shown_ = nullptr;
    void KeepShown();
    void Answered();
    int Bells_ = 0;
    int DisplayType_ = 4;
    bool MouseSeen_ = false;
    MouseReport Mouse_{0, 10, 40};
    std::function<void(const Frame&)> Watcher_;
};

}  // namespace vora::platform
