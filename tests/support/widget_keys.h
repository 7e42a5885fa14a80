// Drives a widget the way the modal runner does, with keys written as in a
// key script, so that a test reads the screen between keys and the outcome
// without a key script running out.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/key_script.h"
#include "ui/screen_context.h"

namespace vora::testing {

// The keys of `script`; a script that does not parse, or holds anything but
// keys, fails the test.
inline std::vector<platform::KeyPair> ScriptKeys(const std::string& script) {
    std::vector<platform::ScriptStep> steps;
    platform::ScriptError err;
    EXPECT_TRUE(platform::ParseKeyScript(script, steps, err)) << err.Message << " in " << script;
    std::vector<platform::KeyPair> keys;
    for (const platform::ScriptStep& step : steps) {
        EXPECT_EQ(step.Kind, platform::ScriptStep::Kind::Key) << script;
        keys.push_back(step.Key);
    }
    return keys;
}

// Hands each key of `script` to a started widget. Its outcome once it has
// ended (a key after that fails the test); otherwise nothing, the widget
// shown as it stands while it waits for the next key.
template <typename Widget>
std::optional<typename Widget::Outcome> AnswerKeys(ScreenContext& p, Widget& widget, const std::string& script) {
    std::optional<typename Widget::Outcome> outcome;
    for (const platform::KeyPair& k : ScriptKeys(script)) {
        if (outcome) {
            ADD_FAILURE() << "a key after the widget ended in " << script;
            break;
        }
        widget.Show(p);
        outcome = widget.OnKey(p, k);
    }
    if (!outcome) widget.Show(p);
    return outcome;
}

// Starts `widget` and hands it the keys of `script`, as above.
template <typename Widget>
std::optional<typename Widget::Outcome> DriveWidget(ScreenContext& p, Widget& widget, const std::string& script) {
    if (std::optional<typename Widget::Outcome> outcome = widget.Start(p)) {
        if (!script.empty()) ADD_FAILURE() << "the widget ended before the keys " << script;
        return outcome;
    }
    return AnswerKeys(p, widget, script);
}

}  // namespace vora::testing
