// A fresh Program holding a field table built from names, widths, values
// and calculation lines, on the headless console with a fixed clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datafile/screen_file.h"
#include "platform/headless_console.h"
#include "platform/key_script.h"
#include "program/program.h"
#include "support/headless_program.h"

namespace vora::testing {

struct CalcField {
    std::string name;
    int width;
    std::string value = "";
    std::string calc = "";  // lines separated by "\n"
};

// Calculation lines as a CalcBlock: each line ended by a NUL.
inline std::string Block(const std::string& lines) {
    if (lines.empty()) return "";
    std::string block;
    for (char c : lines) block += c == '\n' ? '\0' : c;
    return block + '\0';
}

struct CalcProgram : ::testing::Test, HeadlessProgram {

    // Fields one to a row from row 3, data column 20; `variables` is the
    // "VARIABLES:" block.
    void Build(const std::vector<CalcField>& fields, const std::string& variables = "",
               const std::string& script = "") {
        if (!StartProgram(script)) return;
        InitWindowing(*p);
        FieldTable& t = p->fields;
        DimFieldTable(*p, static_cast<int>(fields.size()));
        t.FieldCount = static_cast<int>(fields.size());
        t.calculation[0] = Block(variables);
        for (size_t i = 1; i <= fields.size(); ++i) {
            const CalcField& f = fields[i - 1];
            t.name[i] = f.name;
            t.width[i] = f.width;
            t.row[i] = static_cast<int>(i) + 2;
            t.column[i] = 20;
            t.value[i] = f.value;
            t.value[i].resize(static_cast<size_t>(f.width), ' ');
            t.calculation[i] = Block(f.calc);
        }
    }
    std::string Value(int field) const { return p->fields.value[static_cast<size_t>(field)]; }
};

}  // namespace vora::testing
