// A datafile of keyed records in a temporary directory, opened in a Program
// whose console also keeps every line the progress box showed and can hold
// keys "typed" while a long operation works.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datafile/datafile_fixture.h"
#include "datafile/record_file.h"
#include "datafile/screen_file.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "platform/key_script.h"
#include "program/program.h"
#include "support/file_faults.h"
#include "support/pad.h"
#include "ui/screen/screen.h"
#include "support/temp_tree.h"
#include "ui/screen/screen.h"

namespace vora::testing {

class SortConsole : public platform::HeadlessConsole {
public:
    using HeadlessConsole::HeadlessConsole;

    // Row 11, the text row of a message box, each time it changed.
    std::vector<std::string> BoxLines;
    std::deque<KeyPair> Typed;

    void Present(const platform::Frame& frame, bool waiting) override {
        std::string row;
        for (int c = 0; c < platform::ScreenCols; ++c) row += static_cast<char>(frame.Cells[10 * 80 + c].Ch);
        if (BoxLines.empty() || BoxLines.back() != row) BoxLines.push_back(row);
        HeadlessConsole::Present(frame, waiting);
    }
    bool FrameDue() override { return true; }
    bool KeyWaiting() override { return !Typed.empty(); }
    std::optional<KeyPair> ReadKey(int timeoutMs) override {
        if (Typed.empty()) return HeadlessConsole::ReadKey(timeoutMs);
        KeyPair k = Typed.front();
        Typed.pop_front();
        return k;
    }
    bool Showed(const std::string& text) const {
        for (const std::string& line : BoxLines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

// KEY: (8) then NAME: (6): the key first, the record's number after it.
inline const std::vector<FieldSpec> KeyedFields = {{"KEY:", 8, 3, 5, ""}, {"NAME:", 6, 4, 5, ""}};

inline std::string KeyedRecord(const std::string& key, int n) { return Pad(key, 8) + Pad("N" + std::to_string(n), 6); }

inline std::string KeyedRecords(const std::vector<std::string>& keys) {
    std::string s;
    for (size_t i = 0; i < keys.size(); ++i) s += KeyedRecord(keys[i], static_cast<int>(i) + 1);
    return s;
}

struct SortTest : ::testing::Test {
    testing::TempTree Tree;
    std::filesystem::path Dir = Tree.Root();
    std::unique_ptr<SortConsole> Console;
    std::unique_ptr<Program> P;

    void SetUp() override {
        Tree.Enter("");
        platform::ClearFaults();
    }
    void TearDown() override {
        platform::ClearFaults();
        P.reset();
    }
    // Writes T.SCR and T.QBX and opens them as opening a datafile does.
    void Open(const std::string& records, const std::string& script = "",
              const std::vector<FieldSpec>& fields = KeyedFields) {
        WriteBytes("T.SCR", ScreenFileText(fields));
        WriteBytes("T.QBX", records);
        std::vector<platform::ScriptStep> steps;
        platform::ScriptError err;
        ASSERT_TRUE(platform::ParseKeyScript(script, steps, err)) << err.Message;
        P.reset();
        Console = std::make_unique<SortConsole>(steps, nullptr, nullptr, false);
        P = std::make_unique<Program>(*Console, platform::Clock(true, "1991-03-14T12:00:00"));
        Console->SetClock(&P->Clock);
        InitWindowing(*P);
        P->Settings.DatafileName = "T";
        ASSERT_TRUE(LoadScreenFile(*P));
        OpenRecordFile(*P);
    }
    // The first field (trailing blanks cut) of the records order[1..] names.
    std::vector<std::string> KeysInOrder(const std::vector<int>& order) {
        std::vector<std::string> keys;
        for (size_t i = 1; i < order.size(); ++i) keys.push_back(FirstField(GetRecord(*P, order[i])));
        return keys;
    }
    static std::string FirstField(const std::string& record, size_t width = 8) {
        std::string k = record.substr(0, width);
        return k.substr(0, k.find_last_not_of(' ') + 1);
    }
    // The first field of every stored record, in file order.
    static std::vector<std::string> StoredKeys() {
        const std::string bytes = ReadBytes("T.QBX");
        std::vector<std::string> keys;
        for (size_t off = 0; off + 14 <= bytes.size(); off += 14) keys.push_back(FirstField(bytes.substr(off, 14)));
        return keys;
    }
};

}  // namespace vora::testing
