// A Program with a small field layout and records held in memory, for
// testing the query without files.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/headless_console.h"
#include "program/program.h"
#include "search/query.h"

namespace vora::testing {

struct FieldDef {
    std::string Name;
    int Width;
    std::string Calculation;  // "DATE" + NUL marks a date field
};

inline void SetFields(Program& p, const std::vector<FieldDef>& defs) {
    FieldTable& t = p.Fields;
    t = FieldTable{};
    t.Resize(static_cast<int>(defs.size()));
    t.FieldCount = t.FieldCapacity;
    t.Header = {"HEADER", 1, 1, ""};
    int row = 2;
    for (const FieldDef& d : defs) {
        vora::FieldDef& f = t.At(row - 1);
        f.Name = d.Name;
        f.Width = d.Width;
        f.Row = row++;
        f.Column = 20;
        f.Value.assign(static_cast<size_t>(d.Width), ' ');
        f.Calculation = d.Calculation;
        t.RecordLength += d.Width;
    }
}

// Joins values at the field widths.
inline std::string Record(const Program& p, const std::vector<std::string>& values) {
    std::string r;
    for (size_t i = 0; i < values.size(); ++i) {
        std::string v = values[i];
        v.resize(static_cast<size_t>(p.Fields.At(i + 1).Width), ' ');
        r += v;
    }
    return r;
}

struct QueryTest : ::testing::Test {
    std::unique_ptr<platform::HeadlessConsole> Console;
    std::unique_ptr<Program> P;

    void SetUp() override {
        Console = std::make_unique<platform::HeadlessConsole>(std::vector<platform::ScriptStep>{}, nullptr,
                                                              nullptr, false);
        P = std::make_unique<Program>(*Console, platform::Clock(true, "1991-03-14T12:00:00"));
        Console->SetClock(&P->Clock);
    }
    // Sets the parameters (index 0 = field 1) and builds the clause list.
    void Query(const std::vector<std::string>& params) {
        SizeQuery(*P);
        for (std::string& q : P->Search.QueryParams) q.clear();
        for (size_t i = 0; i < params.size(); ++i) P->Search.QueryParams[i + 1] = params[i];
        BuildClauseList(*P);
    }
};

}  // namespace vora::testing
