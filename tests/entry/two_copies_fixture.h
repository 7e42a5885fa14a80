// Two copies of the program on one datafile, each with its own open
// RecordFile, run one after the other on the keys they are given.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/startup.h"
#include "datafile/datafile_fixture.h"
#include "entry/data_entry.h"
#include "platform/headless_console.h"
#include "platform/key_script.h"

namespace vora::testing {

struct Copy : HeadlessProgram {
    std::string Shown;  // every screen shown while it waited for a key in the last Run

    // Starts the copy and opens datafile T in it.
    bool Open() {
        if (!StartProgram("")) return false;
        InitWindowing(*P);
        P->Settings.DatafileName = "T";
        Console->OnWait([this](const platform::Frame& f) { Shown += platform::HeadlessConsole::ScreenText(f, false); });
        return OpenDatafile(*P);
    }
    // Types `keys` into the data entry screen until they run out.
    void Run(const std::string& keys) { ASSERT_TRUE(RunChecked(keys)) << "keys that do not parse: " << keys; }
    // As Run, without the test's assertions (for a copy in a process of its
    // own); false when the keys do not parse.
    bool RunChecked(const std::string& keys) {
        std::vector<platform::ScriptStep> steps;
        platform::ScriptError err;
        if (!platform::ParseKeyScript(keys, steps, err)) return false;
        Console->AddSteps(steps);
        Shown.clear();
        const int depth = P->Screen.Depth;
        try {
            DataEntryScreen(*P);
        } catch (const platform::ScriptEnded&) {
            // The windows open while it waited for the next key (a note, a
            // question) close, as that key would close them.
            while (P->Screen.Depth > depth) CloseWindow(*P);
        }
        return true;
    }
    bool Showed(const std::string& text) const { return Shown.find(text) != std::string::npos; }
    const RecordState& records() const { return P->Records; }
};

// Datafile T (NAME: 6, CITY: 4) in a temporary directory, and copies A and B.
struct TwoCopiesTest : DatafileTest {
    Copy A, B;

    void TearDown() override {
        A.P.reset();
        B.P.reset();
        DatafileTest::TearDown();
    }
    void OpenBoth(const std::string& records) {
        WriteBytes("T.SCR", ScreenFileText(TwoFields));
        WriteBytes("T.QBX", records);
        ASSERT_TRUE(A.Open());
        ASSERT_TRUE(B.Open());
    }
};

// T.QBX as a count sees it, in records of NAME (6) and CITY (`cityWidth`):
// whole records, the blank tail cut.
inline std::string RecordsAsCounted(int cityWidth) {
    if (!std::filesystem::exists("T.QBX")) return "<no file>";
    const size_t L = static_cast<size_t>(6 + cityWidth);
    std::string bytes = ReadBytes("T.QBX");
    bytes.resize(bytes.size() / L * L);
    while (!bytes.empty() && bytes.find_first_not_of(std::string(" \0", 2), bytes.size() - L) == std::string::npos)
        bytes.resize(bytes.size() - L);
    return bytes;
}

// A record of T: NAME and CITY at their widths.
inline std::string Rec2(const std::string& name, const std::string& city = "") {
    std::string n = name, c = city;
    n.resize(6, ' ');
    c.resize(4, ' ');
    return n + c;
}

}  // namespace vora::testing
