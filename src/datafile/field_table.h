// The FieldTable: the open datafile's screen layout and current values, one
// FieldDef per field in record order, and the header apart. Fields are
// numbered from 1 to FieldCount; At is where a number becomes a place.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vora {

constexpr int MaxFields = 250;
constexpr int MaxDatafileMacros = 25;

struct FieldDef {
    std::string Name;         // label without marks
    int Width = 0;
    int Row = 0;              // screen row
    int Column = 0;           // data column once loaded; the label's in a saved ScreenFile
    std::string Prompt;
    std::string Value;        // always exactly Width characters
    std::string Calculation;  // the field's CalcBlock, empty if none
    uint8_t CalcOff = 0;      // 1 while the calculation is suspended
};

// The screen header and the global calculation block.
struct HeaderDef {
    std::string Text;
    int Row = 0;
    int Column = 0;
    std::string Calculation;  // the "VARIABLES:" block
};

struct FieldTable {
    int FieldCount = 0;
    int FieldCapacity = 0;  // the fields there is room for, set by Resize
    int HasHeaderRecord = 0;
    int RecordLength = 0;

    HeaderDef Header;

    std::vector<int> ReportList;
    std::vector<int> DefaultList;
    std::vector<int> TotalList;

    int MacroCount = 0;
    std::array<uint8_t, MaxDatafileMacros + 1> MacroKey{};
    std::array<std::string, MaxDatafileMacros + 1> MacroText{};

    // Field `number`, 1 to FieldCapacity; std::out_of_range outside.
    FieldDef& At(int number) { return Defs_[Place(number)]; }
    const FieldDef& At(int number) const { return Defs_[Place(number)]; }

    // Fields 1 to FieldCount in record order.
    std::span<FieldDef> Fields() { return {Defs_.data(), InUse()}; }
    std::span<const FieldDef> Fields() const { return {Defs_.data(), InUse()}; }

    // The calculation of entry `number`: 0 the global block, else the field's.
    std::string& CalcBlock(int number) { return number == 0 ? Header.Calculation : At(number).Calculation; }
    const std::string& CalcBlock(int number) const {
        return number == 0 ? Header.Calculation : At(number).Calculation;
    }

    // The widths of fields 1 to FieldCount at their numbers, [0] 0.
    std::vector<int> Widths() const;

    // Room for `capacity` fields, every field and the header emptied.
    void Resize(int capacity);

private:
    std::vector<FieldDef> Defs_;  // field n is defs_[n - 1]

    size_t Place(int number) const {
        const size_t place = static_cast<size_t>(number) - 1;  // 0 and below wrap past the end
        if (place >= Defs_.size()) Refuse(number);
        return place;
    }
    [[noreturn]] void Refuse(int number) const;
    size_t InUse() const { return std::min(static_cast<size_t>(std::max(FieldCount, 0)), Defs_.size()); }
};

}  // namespace vora
