// A fresh Program on the headless console, fed from a key script.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/program.h"
#include "platform/headless_console.h"

namespace vora::testing {

struct Headless : ::testing::Test {
    std::unique_ptr<platform::HeadlessConsole> console;
    std::unique_ptr<Program> p;

    // Starts a Program whose keys come from `script`; the screen is blanked in 0x07.
    void Start(const std::string& script) {
        std::vector<platform::ScriptStep> steps;
        platform::ScriptError err;
        ASSERT_TRUE(platform::ParseKeyScript(script, steps, err)) << err.message;
        console = std::make_unique<platform::HeadlessConsole>(steps, nullptr, nullptr, false);
        p = std::make_unique<Program>(*console, platform::Clock(true, "1991-03-14T12:00:00"));
        console->SetClock(&p->clock);
        InitWindowing(*p);
    }
    int Bells() const { return console->bells(); }
    uint8_t AttrAt(int row, int col) const { return CellAt(*p, row, col).attr; }
    char CharAt(int row, int col) const { return static_cast<char>(CellAt(*p, row, col).ch); }
};

}  // namespace vora::testing
