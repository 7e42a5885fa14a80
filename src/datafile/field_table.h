// The FieldTable: the open datafile's screen layout and current values, as
// parallel per-field arrays. Index 0 is the header (and the global
// calculation block); 1 to FieldCount are the fields in record order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vora {

constexpr int MaxFields = 250;
constexpr int MaxDatafileMacros = 25;

struct FieldTable {
    int FieldCount = 0;
    int FieldCapacity = 0;
    int HasHeaderRecord = 0;
    int RecordLength = 0;

    std::vector<std::string> name;         // label without marks; [0] the header text
    std::vector<int> width;
    std::vector<int> row;                  // screen row; [0] header row
    std::vector<int> column;               // data column once loaded; [0] header column
    std::vector<std::string> prompt;
    std::vector<std::string> value;        // always exactly width characters
    std::vector<std::string> calculation;  // CalcBlock; [0] the "VARIABLES:" block
    std::vector<uint8_t> calcOff;

    std::vector<int> ReportList;
    std::vector<int> DefaultList;
    std::vector<int> TotalList;

    int MacroCount = 0;
    std::array<uint8_t, MaxDatafileMacros + 1> macroKey{};
    std::array<std::string, MaxDatafileMacros + 1> macroText{};
};

}  // namespace vora
