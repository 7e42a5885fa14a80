// A datafile as the program opens it (an interrupted switch finished, a
// journal replayed, the blank tail cut): its fields, macros and records.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "datafile/record_file.h"
#include "platform/headless_console.h"
#include "program/program.h"
#include "support/headless_program.h"

namespace vora::integrity {

struct Opened {
    bool opens = false;
    std::vector<std::string> fields;  // the labels
    std::vector<std::string> records;
    std::vector<std::pair<int, std::string>> macros;
    bool operator==(const Opened&) const = default;
};

// Opens datafile `base` of the current directory.
inline Opened Open(const std::string& base) {
    testing::HeadlessProgram h;
    h.StartProgram("");
    InitWindowing(*h.p);
    h.p->settings.DatafileName = base;
    Opened o;
    try {
        if (!OpenDatafile(*h.p)) return o;
    } catch (const platform::ScriptEnded&) {
        return o;  // it asked for a key: it told why it cannot open
    }
    const FieldTable& t = h.p->fields;
    o.opens = true;
    for (int f = 1; f <= t.FieldCount; ++f) o.fields.push_back(t.At(f).Name);
    for (int k = 1; k <= t.MacroCount; ++k) o.macros.emplace_back(t.MacroKey[k], t.MacroText[k]);
    for (int n = 1; n < h.p->records.NextRecordNumber; ++n) o.records.push_back(GetRecord(*h.p, n));
    CloseAllFiles(*h.p);
    return o;
}

// For a failure message: the fields, the macros and the first records.
inline std::string Describe(const Opened& o) {
    if (!o.opens) return "does not open";
    std::string s = std::to_string(o.fields.size()) + " fields, " + std::to_string(o.records.size()) + " records:";
    for (size_t i = 0; i < o.records.size() && i < 10; ++i) s += " [" + o.records[i] + "]";
    for (const auto& [code, keys] : o.macros) s += " macro " + std::to_string(code) + "=" + keys;
    return s;
}

}  // namespace vora::integrity
