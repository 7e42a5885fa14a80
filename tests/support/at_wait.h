// Checks a screen as it stands while the program waits for a key, so that a
// test can end the screen afterwards with the keys a user would press
// instead of letting its key script run out.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless_console.h"
#include "platform/key_script.h"

namespace vora::testing {

// Runs `checks` while the program waits for its `n`th key (counting from 1).
// A program that never waits that long fails the test.
class AtWait {
public:
    AtWait(platform::HeadlessConsole& console, int n, std::function<void()> checks)
        : State_(std::make_shared<State>()), N_(n) {
        console.OnWait([state = State_, n, checks = std::move(checks)](const platform::Frame&) {
            if (++state->Waits == n) {
                state->Ran = true;
                checks();
            }
        });
    }
    ~AtWait() { EXPECT_TRUE(State_->Ran) << "the program did not wait for key " << N_; }
    AtWait(const AtWait&) = delete;
    AtWait& operator=(const AtWait&) = delete;

private:
    struct State {
        int Waits = 0;
        bool Ran = false;
    };
    std::shared_ptr<State> State_;
    int N_;
};

// Runs `checks` while the program waits for a key once it has read every
// key of its script, then hands it `closing`: the keys a user would press to
// leave the screen. A program that never waits after its keys fails the test.
class AtScriptEnd {
public:
    AtScriptEnd(platform::HeadlessConsole& console, const std::string& closing, std::function<void()> checks)
        : Ran_(std::make_shared<bool>(false)) {
        std::vector<platform::ScriptStep> steps;
        platform::ScriptError err;
        EXPECT_TRUE(platform::ParseKeyScript(closing, steps, err)) << err.Message << " in " << closing;
        console.OnWait(
            [ran = Ran_, &console, steps = std::move(steps), checks = std::move(checks)](const platform::Frame&) {
                if (*ran || !console.Finished()) return;
                *ran = true;
                checks();
                console.AddSteps(steps);
            });
    }
    ~AtScriptEnd() { EXPECT_TRUE(*Ran_) << "the program did not wait after its keys"; }
    bool Ran() const { return *Ran_; }
    AtScriptEnd(const AtScriptEnd&) = delete;
    AtScriptEnd& operator=(const AtScriptEnd&) = delete;

private:
    std::shared_ptr<bool> Ran_;
};

}  // namespace vora::testing
