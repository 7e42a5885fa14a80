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
    std::string name;
    int width;
    std::string calculation;  // "DATE" + NUL marks a date field
};

inline void SetFields(Program& p, const std::vector<FieldDef>& defs) {
    FieldTable& t = p.fields;
    t = FieldTable{};
    t.Resize(static_cast<int>(defs.size()));
    t.FieldCount = t.FieldCapacity;
    t.Header = {"HEADER", 1, 1, ""};
    int row = 2;
    for (const FieldDef& d : defs) {
        vora::FieldDef& f = t.At(row - 1);
        f.Name = d.name;
        f.Width = d.width;
        f.Row = row++;
        f.Column = 20;
        f.Value.assign(static_cast<size_t>(d.width), ' ');
        f.Calculation = d.calculation;
        t.RecordLength += d.width;
    }
}

// Joins values at the field widths.
inline std::string Record(const Program& p, const std::vector<std::string>& values) {
    std::string r;
    for (size_t i = 0; i < values.size(); ++i) {
        std::string v = values[i];
        v.resize(static_cast<size_t>(p.fields.At(i + 1).Width), ' ');
        r += v;
    }
    return r;
}

struct QueryTest : ::testing::Test {
    std::unique_ptr<platform::HeadlessConsole> console;
    std::unique_ptr<Program> p;

    void SetUp() override {
        console = std::make_unique<platform::HeadlessConsole>(std::vector<platform::ScriptStep>{}, nullptr,
                                                              nullptr, false);
        p = std::make_unique<Program>(*console, platform::Clock(true, "1991-03-14T12:00:00"));
        console->SetClock(&p->clock);
    }
    // Sets the parameters (index 0 = field 1) and builds the clause list.
    void Query(const std::vector<std::string>& params) {
        SizeQuery(*p);
        for (std::string& q : p->search.QueryParams) q.clear();
        for (size_t i = 0; i < params.size(); ++i) p->search.QueryParams[i + 1] = params[i];
        BuildClauseList(*p);
    }
};

}  // namespace vora::testing
