// Any text as a CalcFile over a few fields: every block read must be lines
// the reader would keep (trimmed, no comment, no "EOB", no line end), and
// writing the blocks back out must read back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "datafile/calc_file.h"
#include "datafile/field_table.h"
#include "designer/design_files.h"
#include "fuzz_input.h"

namespace {

// Names drawn from a few that clash in case, blanks and comments, or typed.
std::string Name(vora::fuzz::FuzzInput& in) {
    static const char* const kNames[] = {"A:", "a:", " A: ", "B ## x", "B", "VARIABLES:", "X,Y", "", "EOB"};
    const uint8_t pick = in.Byte();
    if (pick < 9 * 16) return kNames[pick % 9];
    return vora::SafeText(in.String(8));
}

bool Upper(std::string s, const char* word) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s == word;
}

void CheckBlock(const std::string& block) {
    if (block.empty()) return;
    if (block.back() != '\0') std::abort();
    for (const std::string& line : vora::SplitCalcBlock(block)) {
        if (vora::StripCalcComment(line) != line || Upper(line, "EOB")) std::abort();
        if (line.find_first_of("\r\n\x1A", 0, 3) != std::string::npos) std::abort();
    }
    if (vora::JoinCalcBlock(vora::SplitCalcBlock(block)) != block) std::abort();  // no empty line inside
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vora::fuzz::FuzzInput in(data, size);
    vora::FieldTable t;
    t.FieldCount = in.Int(0, 6);
    t.name.assign(static_cast<size_t>(t.FieldCount) + 1, "");
    bool writable = true;  // names the designer could have saved
    for (int i = 1; i <= t.FieldCount; ++i) {
        t.name[i] = Name(in);
        if (vora::LabelOf(t.name[i]) != t.name[i]) writable = false;
    }
    t.calculation.assign(t.name.size(), "");
    const std::string_view text = in.Rest();
    vora::ParseCalcFile(text, t);
    for (const std::string& block : t.calculation) CheckBlock(block);
    if (vora::StripCalcComment(vora::StripCalcComment(text)) != vora::StripCalcComment(text)) std::abort();

    if (writable) {
        vora::FieldTable back = t;
        back.calculation.assign(t.name.size(), "");
        vora::ParseCalcFile(vora::CalcFileText(t), back);
        // The writer turns double quotes into apostrophes, as in all it writes.
        for (std::string& block : t.calculation)
            for (char& c : block)
                if (c == '"') c = '\'';
        if (back.calculation != t.calculation) std::abort();
    }
    return 0;
}
