// The headless console: the same cell buffer, keys from a script, no
// terminal. Screens are written as 25 lines of 80 characters.
#pragma once

#include <functional>
#include <ostream>
#include <string>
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
    void Bell() override { ++bells_; }
    int DisplayType() const override { return displayType_; }
    bool MousePresent() override { return mouseSeen_; }
    MouseReport ReadMouse() override;
    void PlaceMouse(int row, int col) override;

    void SetClock(Clock* clock) { clock_ = clock; }
    // Called with every frame shown while the program waits for a key.
    void OnWait(std::function<void(const Frame&)> watcher) { watcher_ = std::move(watcher); }
    void SetDisplayType(int type) { displayType_ = type; }
    // Writes the last frame to the output.
    void WriteScreen();
    const Frame& frame() const { return frame_; }
    int bells() const { return bells_; }
    bool Finished() const { return next_ >= steps_.size(); }
    void AddSteps(const std::vector<ScriptStep>& more);

    static std::string ScreenText(const Frame& frame, bool attrs);

private:
    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
    Clock* clock_;
    std::ostream* out_;
    bool attrs_;
    Frame frame_;
    int bells_ = 0;
    int displayType_ = 4;
    bool mouseSeen_ = false;
    MouseReport mouse_{0, 10, 40};
    std::function<void(const Frame&)> watcher_;
};

}  // namespace vora::platform
