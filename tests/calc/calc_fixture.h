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
    std::string Name;
    int Width;
    std::string Value = "";
    std::string Calc = "";  // lines separated by "\n"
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
        InitWindowing(*P);
        FieldTable& t = P->Fields;
        DimFieldTable(*P, static_cast<int>(fields.size()));
        t.FieldCount = static_cast<int>(fields.size());
        t.Header.Calculation = Block(variables);
        for (size_t i = 1; i <= fields.size(); ++i) {
            const CalcField& f = fields[i - 1];
            vora::FieldDef& d = t.At(static_cast<int>(i));
            d.Name = f.Name;
            d.Width = f.Width;
            d.Row = static_cast<int>(i) + 2;
            d.Column = 20;
            d.Value = f.Value;
            d.Value.resize(static_cast<size_t>(f.Width), ' ');
            d.Calculation = Block(f.Calc);
        }
    }
    std::string Value(int field) const { return P->Fields.At(field).Value; }
};

}  // namespace vora::testing
