#include "designer/design_files.h"

#include "datafile/calc_file.h"
#include "datafile/field_table.h"

namespace vora {
namespace {

const char* const LineEnd = "\r\n";

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The section header of a field in the CalcFile. The reader takes the header
// as a comma-separated item, so a name holding a comma is written quoted.
std::string CalcHeader(std::string_view name) {
    std::string_view label = LabelOf(name);
    if (label.find(',') != std::string_view::npos) return Quoted(label);
    return std::string(label);
}

void AppendBlock(std::string& out, std::string_view block) {
    for (const std::string& line : SplitCalcBlock(block)) {
        out += SafeText(line);
        out += LineEnd;
    }
    out += "EOB";
    out += LineEnd;
}

}  // namespace

std::string_view LabelOf(std::string_view name) {
    if (!name.empty() && name[0] == '@') name.remove_prefix(1);
    if (!name.empty() && name[0] == '#') name.remove_prefix(1);
    return name;
}

std::string SafeText(std::string_view typed) {
    std::string out(typed);
    for (char& c : out) {
        if (c == '"') c = '\'';
        if (c == '\0' || c == '\r' || c == '\n' || c == '\x1A') c = ' ';
    }
    return out;
}

std::string ScreenFileText(const FieldTable& t) {
    const int n = t.FieldCount;
    std::string out = "3500," + Quoted(SafeText(t.Header.Text)) + "," + std::to_string(t.Header.Row) + "," +
                      std::to_string(t.Header.Column) + "," + std::to_string(n) + LineEnd;
    for (const FieldDef& f : t.Fields()) {
        out += Quoted(SafeText(f.Name)) + "," + std::to_string(f.Width) + "," + std::to_string(f.Row) + "," +
               std::to_string(f.Column) + "," + Quoted(SafeText(f.Prompt)) + LineEnd;
    }
    for (int m = 1; m <= t.MacroCount; ++m) {
        if (t.MacroKey[m] == 254) continue;  // a deleted macro keeps its table slot only until reopening
        out += '\0';
        out += static_cast<char>(t.MacroKey[m]);
        out += t.MacroText[m];
        out += LineEnd;
    }
    out += '\x1A';
    return out;
}

std::string CalcFileText(const FieldTable& t) {
    // The reader gives every entry whose header key matches a header the
    // next block in turn ("VARIABLES:" first, then the fields in order). So
    // entries sharing a key are written as one section holding a block for
    // each of them, an empty block as "EOB" alone.
    const int n = t.FieldCount;
    std::vector<std::string> keys(static_cast<size_t>(n) + 1);
    keys[0] = "VARIABLES:";
    for (int i = 1; i <= n; ++i) keys[i] = CalcHeaderKey(LabelOf(t.At(i).Name));
    std::vector<bool> written(keys.size(), false);
    std::string out;
    for (int i = 0; i <= n; ++i) {
        if (written[i] || t.CalcBlock(i).empty()) continue;
        out += i == 0 ? std::string("VARIABLES:") : CalcHeader(t.At(i).Name);
        out += LineEnd;
        for (int j = 0; j <= n; ++j) {
            if (keys[j] != keys[i]) continue;
            AppendBlock(out, t.CalcBlock(j));
            written[j] = true;
        }
    }
    return out;
}

std::vector<std::string> SplitCalcBlock(std::string_view block) {
    std::vector<std::string> lines;
    while (!block.empty()) {
        size_t nul = block.find('\0');
        std::string_view piece = block.substr(0, nul);
        if (piece.empty()) break;
        lines.emplace_back(piece);
        if (nul == std::string_view::npos) break;
        block.remove_prefix(nul + 1);
    }
    return lines;
}

std::string JoinCalcBlock(const std::vector<std::string>& lines) {
    std::string block;
    for (const std::string& line : lines) {
        if (line.empty()) break;
        block += line;
        block += '\0';
    }
    return block;
}

}  // namespace vora
