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
    t.FieldCount = static_cast<int>(defs.size());
    t.FieldCapacity = t.FieldCount;
    t.name = {"HEADER"};
    t.width = {0};
    t.row = {1};
    t.column = {1};
    t.prompt = {""};
    t.value = {""};
    t.calculation = {""};
    t.calcOff = {0};
    int row = 2;
    for (const FieldDef& d : defs) {
        t.name.push_back(d.name);
        t.width.push_back(d.width);
        t.row.push_back(row++);
        t.column.push_back(20);
        t.prompt.push_back("");
        t.value.push_back(std::string(static_cast<size_t>(d.width), ' '));
        t.calculation.push_back(d.calculation);
        t.calcOff.push_back(0);
        t.RecordLength += d.width;
    }
}

// Joins values at the field widths.
inline std::string Record(const Program& p, const std::vector<std::string>& values) {
    std::string r;
    for (size_t i = 0; i < values.size(); ++i) {
        std::string v = values[i];
        v.resize(static_cast<size_t>(p.fields.width[i + 1]), ' ');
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
