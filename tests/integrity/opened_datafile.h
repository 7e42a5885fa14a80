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
    bool Opens = false;
    std::vector<std::string> Fields;  // the labels
    std::vector<std::string> Records;
    std::vector<std::pair<int, std::string>> Macros;
    bool operator==(const Opened&) const = default;
};

// Opens datafile `base` of the current directory.
inline Opened Open(const std::string& base) {
    testing::HeadlessProgram h;
    h.StartProgram("");
    InitWindowing(*h.P);
    h.P->Settings.DatafileName = base;
    Opened o;
    try {
        if (!OpenDatafile(*h.P)) return o;
    } catch (const platform::ScriptEnded&) {
        return o;  // it asked for a key: it told why it cannot open
    }
    const FieldTable& t = h.P->Fields;
    o.Opens = true;
    for (int f = 1; f <= t.FieldCount; ++f) o.Fields.push_back(t.At(f).Name);
    for (int k = 1; k <= t.MacroCount; ++k) o.Macros.emplace_back(t.MacroKey[k], t.MacroText[k]);
    for (int n = 1; n < h.P->Records.NextRecordNumber; ++n) o.Records.push_back(GetRecord(*h.P, n));
    CloseAllFiles(*h.P);
    return o;
}

// For a failure message: the fields, the macros and the first records.
inline std::string Describe(const Opened& o) {
    if (!o.Opens) return "does not open";
    std::string s = std::to_string(o.Fields.size()) + " fields, " + std::to_string(o.Records.size()) + " records:";
    for (size_t i = 0; i < o.Records.size() && i < 10; ++i) s += " [" + o.Records[i] + "]";
    for (const auto& [code, keys] : o.Macros) s += " macro " + std::to_string(code) + "=" + keys;
    return s;
}

}  // namespace vora::integrity
