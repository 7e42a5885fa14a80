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
    static const char* const Names[] = {"A:", "a:", " A: ", "B ## x", "B", "VARIABLES:", "X,Y", "", "EOB"};
    const uint8_t pick = in.Byte();
    if (pick < 9 * 16) return Names[pick % 9];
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
    t.Resize(t.FieldCount);
    bool writable = true;  // names the designer could have saved
    for (vora::FieldDef& f : t.Fields()) {
        f.Name = Name(in);
        if (vora::LabelOf(f.Name) != f.Name) writable = false;
    }
    const std::string_view text = in.Rest();
    vora::ParseCalcFile(text, t);
    for (int i = 0; i <= t.FieldCount; ++i) CheckBlock(t.CalcBlock(i));
    if (vora::StripCalcComment(vora::StripCalcComment(text)) != vora::StripCalcComment(text)) std::abort();

    if (writable) {
        vora::FieldTable back = t;
        for (int i = 0; i <= t.FieldCount; ++i) back.CalcBlock(i).clear();
        vora::ParseCalcFile(vora::CalcFileText(t), back);
        // The writer turns double quotes into apostrophes, as in all it writes.
        for (int i = 0; i <= t.FieldCount; ++i) {
            for (char& c : t.CalcBlock(i))
                if (c == '"') c = '\'';
            if (back.CalcBlock(i) != t.CalcBlock(i)) std::abort();
        }
    }
    return 0;
}
