// A datafile of five fields for form fill, in a temporary directory that is
// also the forms directory; output files go to OUT/.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "datafile/datafile_fixture.h"
#include "entry/data_entry.h"
#include "forms/form_fill.h"
#include "platform/headless_console.h"
#include "support/at_wait.h"

namespace vora::testing {

// NAME (20), CITY (10), PRICE (8), QTY (4) and START (10), a date field.
inline const std::vector<FieldSpec> FormFields = {
    {"NAME", 20, 3, 10, ""}, {"CITY", 10, 4, 10, ""}, {"PRICE", 8, 5, 10, ""}, {"QTY", 4, 6, 10, ""}, {"START", 10, 7, 10, ""}};

inline std::string FormRecord(std::string name, std::string city, std::string price, std::string qty,
                              std::string start) {
    name.resize(20, ' ');
    city.resize(10, ' ');
    price.resize(8, ' ');
    qty.resize(4, ' ');
    start.resize(10, ' ');
    return name + city + price + qty + start;
}

struct FormTest : DatafileTest {
    std::vector<std::string> Waits;  // the screen each time a key was awaited

    // Opens T with `records`.
    void OpenForms(const std::string& records, const std::string& script) {
        Open(records, script, FormFields);
        P->Fields.At(5).Calculation = std::string("DATE\0", 5);
        P->Settings.FormsDir = Dir.string() + "/";
        P->Settings.SaveDir = "OUT/";
        std::filesystem::create_directories("OUT");
        Waits.clear();
        Console->OnWait([this](const platform::Frame& f) {
            Waits.push_back(platform::HeadlessConsole::ScreenText(f, false));
        });
    }
    // Record n on screen, as the data entry screen shows it.
    void OnRecord(int n) {
        P->Records.CurrentRecord = n;
        P->Records.StoredRecord = GetRecord(*P, n);
        SplitRecord(*P, P->Records.StoredRecord);
    }
    void Run(const std::function<void()>& command) { command(); }
    // Runs the data entry screen; `checks` run while it waits after the keys
    // of its script (instead of the screens being kept in Waits), and
    // `closing` answers it then.
    void RunEntryWaiting(const std::string& closing, const std::function<void()>& checks) {
        AtScriptEnd waiting(*Console, closing, checks);
        DataEntryScreen(*P);
    }
    int WaitsShowing(const std::string& text) const {
        int n = 0;
        for (const std::string& w : Waits) n += w.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    std::string Screen() const {
        std::string s;
        for (int row = 1; row <= 25; ++row) s += TextAt(*P, row, 1, 80) + "\n";
        return s;
    }
    static std::string Out() { return ReadBytes("OUT/X.TXT"); }
};

}  // namespace vora::testing
