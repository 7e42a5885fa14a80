// A fresh Program on the headless console, fed from a key script.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/headless_console.h"
#include "program/program.h"
#include "support/headless_program.h"

namespace vora::testing {

struct Headless : ::testing::Test, HeadlessProgram {
    // Starts a Program whose keys come from `script`; the screen is blanked in 0x07.
    void Start(const std::string& script) {
        if (!StartProgram(script)) return;
        InitWindowing(*P);
    }
    int Bells() const { return Console->bells(); }
    uint8_t AttrAt(int row, int col) const { return CellAt(*P, row, col).Attr; }
    char CharAt(int row, int col) const { return static_cast<char>(CellAt(*P, row, col).Ch); }
};

}  // namespace vora::testing
