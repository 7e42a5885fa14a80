// A fresh Program on the headless console, working in a temporary
// directory that is removed afterwards (the current directory is restored).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/headless_console.h"
#include "platform/key_script.h"
#include "program/program.h"
#include "support/headless_program.h"
#include "support/temp_tree.h"
#include "ui/screen/screen.h"

namespace vora::testing {

struct DesignerTest : ::testing::Test, HeadlessProgram {
    TempTree Tree;
    std::filesystem::path Dir = Tree.Root();

    void SetUp() override {
        Tree.Enter("");
        Start("");
    }

    // A fresh Program whose keys come from `script`.
    void Start(const std::string& script) {
        if (!StartProgram(script)) return;
        InitWindowing(*P);
    }

    static void Write(const std::string& name, const std::string& bytes) { platform::WriteFileAtomic(name, bytes); }
    static std::string Read(const std::string& name) { return platform::ReadWholeFile(name).value_or("<missing>"); }
    int Bells() const { return Console->bells(); }
    static bool Exists(const std::string& name) { return platform::PathExists(name); }
};

// ScreenFile lines joined with CR LF and ended by the end byte.
inline std::string ScrText(std::initializer_list<std::string> lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s + "\x1A";
}

}  // namespace vora::testing
