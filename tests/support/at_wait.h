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
        : state_(std::make_shared<State>()), n_(n) {
        console.OnWait([state = state_, n, checks = std::move(checks)](const platform::Frame&) {
            if (++state->waits == n) {
                state->ran = true;
                checks();
            }
        });
    }
    ~AtWait() { EXPECT_TRUE(state_->ran) << "the program did not wait for key " << n_; }
    AtWait(const AtWait&) = delete;
    AtWait& operator=(const AtWait&) = delete;

private:
    struct State {
        int waits = 0;
        bool ran = false;
    };
    std::shared_ptr<State> state_;
    int n_;
};

}  // namespace vora::testing
