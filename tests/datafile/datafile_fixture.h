// A datafile in a temporary directory, opened in a fresh Program on the
// headless console.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "datafile/record_file.h"
#include "datafile/screen_file.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "program/program.h"
#include "support/file_bytes.h"
#include "support/file_faults.h"
#include "support/headless_program.h"
#include "support/temp_tree.h"

namespace vora::testing {

// ScreenFile text: a header line, then one line per field (label, width, row, label column, prompt).
struct FieldSpec {
    std::string Label;
    int Width, Row, Col;
    std::string Prompt;
};
// `macros`: lines of the datafile's macros, each the key byte and the keys.
inline std::string ScreenFileText(const std::vector<FieldSpec>& fields, const std::string& header = "TEST",
                                  const std::vector<std::string>& macros = {}) {
    std::string s = "3500,\"" + header + "\",1,35\r\n" + std::to_string(fields.size()) + "\r\n";
    for (const auto& f : fields)
        s += "\"" + f.Label + "\"," + std::to_string(f.Width) + "," + std::to_string(f.Row) + "," +
             std::to_string(f.Col) + ",\"" + f.Prompt + "\"\r\n";
    for (const auto& m : macros) s += std::string(1, '\0') + m + "\r\n";
    return s + "\x1A";
}

// Two fields, NAME: (6) and CITY: (4): records of 10 bytes.
inline const std::vector<FieldSpec> TwoFields = {{"NAME:", 6, 3, 5, "Name please"}, {"CITY:", 4, 4, 5, "City"}};

inline std::string Records(int count, int length = 10) {
    std::string s;
    for (int i = 1; i <= count; ++i) {
        std::string r = "R" + std::to_string(i);
        r.resize(static_cast<size_t>(length), ' ');
        s += r;
    }
    return s;
}

struct DatafileTest : ::testing::Test, HeadlessProgram {
    TempTree Tree;
    std::filesystem::path Dir = Tree.Root();

    void SetUp() override {
        Tree.Enter("");
        platform::ClearFaults();
    }
    void TearDown() override {
        platform::ClearFaults();
        P.reset();
    }

    // Writes T.SCR (and T.QBX unless `records` is null) and builds the Program.
    void Make(const std::vector<FieldSpec>& fields, const std::string* records, const std::string& script = "",
              const std::vector<std::string>& macros = {}) {
        WriteBytes("T.SCR", ScreenFileText(fields, "TEST", macros));
        if (records) WriteBytes("T.QBX", *records);
        if (!StartProgram(script)) return;
        InitWindowing(*P);
        P->Settings.DatafileName = "T";
    }
    // Makes and opens the datafile the way opening it does, without the screen.
    void Open(const std::string& records, const std::string& script = "",
              const std::vector<FieldSpec>& fields = TwoFields) {
        Make(fields, &records, script);
        LoadScreenFile(*P);
        OpenRecordFile(*P);
    }
    std::string File() const { return ReadBytes("T.QBX"); }
};

}  // namespace vora::testing
