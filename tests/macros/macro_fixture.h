// The datafile T opened in a fresh Program, with macros in its ScreenFile,
// and the data entry screen run on a key script.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/datafile_fixture.h"
#include "entry/data_entry.h"
#include "macros/macro_store.h"
#include "program/control.h"

namespace vora::testing {

// A macro line's key byte and keys, as ScreenFileText takes them.
inline std::string MacroLine(uint8_t code, const std::string& keys) {
    return std::string(1, static_cast<char>(code)) + keys;
}

struct MacroTest : DatafileTest {
    // Writes T with `macros` and no records, opens it, and reads keys from `script`.
    void OpenWith(const std::vector<std::string>& macros, const std::string& script) {
        const std::string none;
        Make(TwoFields, &none, script, macros);
        ASSERT_TRUE(LoadScreenFile(*P));
        OpenRecordFile(*P);
    }
    // Runs the data entry screen until the script is used up (or the screen is left).
    void RunEntry() {
        try {
            DataEntryScreen(*P);
        } catch (const platform::ScriptEnded&) {
        }
    }
    std::string Value(int field) const { return P->Fields.At(field).Value; }
    std::string Scr() const { return ReadBytes("T.SCR"); }
    // The macros T.SCR loads with, as (key, keys) pairs in table order.
    std::vector<std::pair<int, std::string>> LoadedMacros() const {
        FieldTable t;
        EXPECT_TRUE(ParseScreenFile(Scr(), t, LoadPurpose::DataEntry));
        std::vector<std::pair<int, std::string>> out;
        for (int k = 1; k <= t.MacroCount; ++k) out.emplace_back(t.MacroKey[k], t.MacroText[k]);
        return out;
    }
    bool Shows(const std::string& text) const {
        for (int r = 1; r <= 25; ++r)
            if (TextAt(*P, r, 1, 80).find(text) != std::string::npos) return true;
        return false;
    }
};

}  // namespace vora::testing
