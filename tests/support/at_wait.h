// Checks a screen as it stands while the program waits for a key, so that a
// test can end the screen afterwards with the keys a user would press
// instead of letting its key script run out.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/headless_console.h"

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

}  // namespace vora::testing
