// A fresh Program on the headless console: its keys come from a key script
// and its clock stands still at 14 March 1991, noon, until a {Wait N}.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/headless_console.h"
#include "platform/key_script.h"
#include "program/program.h"
#include "ui/screen/screen.h"

namespace vora::testing {

struct HeadlessProgram {
    std::unique_ptr<platform::HeadlessConsole> Console;
    std::unique_ptr<Program> P;

    // Replaces the program with a fresh one reading `script`. A script that
    // does not parse fails the test and gives false.
    bool StartProgram(const std::string& script, const std::string& now = "1991-03-14T12:00:00") {
        std::vector<platform::ScriptStep> steps;
        platform::ScriptError err;
        const bool parsed = platform::ParseKeyScript(script, steps, err);
        EXPECT_TRUE(parsed) << err.Message << " in " << script;
        P.reset();
        Console = std::make_unique<platform::HeadlessConsole>(steps, nullptr, nullptr, false);
        P = std::make_unique<Program>(*Console, platform::Clock(true, now));
        Console->SetClock(&P->Clock);
        return parsed;
    }
    // The text of screen row `row` (1 to 25).
    std::string Row(int row) const { return TextAt(*P, row, 1, 80); }
    // Whether any row of the screen holds `text`.
    bool Shows(const std::string& text) const {
        for (int r = 1; r <= 25; ++r)
            if (Row(r).find(text) != std::string::npos) return true;
        return false;
    }
};

}  // namespace vora::testing
