#include "calc/calculate_fields.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "calc/calc_context.h"
#include "calc/eval_expr.h"
#include "calc/money.h"
#include "calc/number_text.h"
#include "dates/dates.h"
#include "platform/ascii.h"

namespace vora {
namespace {

// The lines of a CalcBlock (each ended by a NUL).
std::vector<std::string> Lines(const std::string& block) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t end = block.find('\0'); from < block.size(); end = block.find('\0', from)) {
        if (end == std::string::npos) end = block.size();
        lines.push_back(block.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

bool IsBlank(const std::string& s) { return TrimBlanks(s).empty(); }

int32_t DayNumberOf(const std::string& result) {
    const long double n = std::nearbyint(ReadLeadingNumber(result));
    if (!(n > 0)) return 0;
    return n > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(n);
}

// The text a field reference stands for: the field's value as a number, or
// a date field's day number.
std::string ReferenceValue(CalcContext& p, int j) {
    std::string v(p.Fields.At(j).Value);
    v.erase(0, std::min(v.find_first_not_of(' '), v.size()));
    if (IsDateValued(p, j) && !IsBlank(v)) v = NumberToText(DateToDayNumber(p, v));
    std::erase_if(v, [](char c) { return c == '$' || c == ','; });
    return EvalExpr(p.Calc, v);
}

constexpr size_t MaxLineLength = 32767;  // the longest text a line may grow to

// Every "[" + name + "]" of `line` replaced by what `valueOf` gives for the
// first name (in table order) written there. One pass over the line: a
// value that itself looks like a reference is not replaced again, so values
// cannot multiply the text.
template <typename ValueOf>
std::string Substitute(const std::string& line, const std::vector<std::string>& names, ValueOf valueOf) {
    std::string out;
    for (size_t i = 0; i < line.size();) {
        size_t match = names.size();
        if (line[i] == '[') {
            for (size_t k = 0; k < names.size() && match == names.size(); ++k) {
                const std::string& n = names[k];
                if (line.compare(i + 1, n.size(), n) == 0 && i + 1 + n.size() < line.size() &&
                    line[i + 1 + n.size()] == ']')
                    match = k;
            }
        }
        if (match == names.size()) {
            out += line[i++];
            continue;
        }
        out += valueOf(match);
        i += names[match].size() + 2;
        // Lines that refer to variables twice can double at every line.
        if (out.size() > MaxLineLength) throw CalcError("Calculation error: calculation too long");
    }
    return out;
}

// The arithmetic lines of entry i evaluated; false when there are none.
bool EvaluateLines(CalcContext& p, int i, std::string& result) {
    FieldTable& t = p.Fields;
    std::vector<std::string> lines = Lines(platform::AsciiUpper(t.CalcBlock(i)));
    // The line DATE only marks the result as a date.
    std::erase(lines, std::string("DATE"));
    if (lines.empty()) return false;

    // Field references first, each field's value evaluated once when used.
    std::vector<std::string> fieldNames;
    for (const FieldDef& f : t.Fields()) fieldNames.push_back(platform::AsciiUpper(f.Name));
    std::vector<std::optional<std::string>> fieldValues(fieldNames.size());
    auto fieldValue = [&](size_t k) -> const std::string& {
        if (!fieldValues[k]) fieldValues[k] = ReferenceValue(p, static_cast<int>(k) + 1);
        return *fieldValues[k];
    };
    for (std::string& line : lines) line = Substitute(line, fieldNames, fieldValue);

    for (std::string& line : lines) {
        std::erase(line, ' ');
        std::vector<std::string> variableNames;
        for (const CalcVariable& v : p.Calc.Variables) variableNames.push_back(v.Name);
        line = Substitute(line, variableNames, [&](size_t k) { return p.Calc.Variables[k].Value; });
        result = EvalExpr(p.Calc, line);
    }
    return true;
}

void CalculateEntry(CalcContext& p, int i) {
    FieldTable& t = p.Fields;
    const std::string& block = t.CalcBlock(i);
    if (block.empty()) return;
    const int width = i > 0 ? t.At(i).Width : 0;
    std::string result;
    if (block[0] == '$') {
        result = block.substr(1);
        std::erase(result, '\0');
        if (platform::AsciiUpper(result) == "DATE") result = TodayForWidth(p, width);
    } else if (IsDateField(t, i)) {
        if (i > 0) t.At(i).Value = NormaliseDateValue(p, t.At(i).Value);
        return;
    } else {
        if (!EvaluateLines(p, i, result)) return;
        if (i > 0 && IsMoneyField(p, i)) result = FormatMoney(p, NumericValue(result), i);
        if (IsDateValued(p, i) && !IsBlank(result)) result = FormatDateForWidth(p, DayNumberOf(result), width);
    }
    if (i == 0) return;  // the global block only sets variables
    result.resize(static_cast<size_t>(width), ' ');
    t.At(i).Value = result;
}

}  // namespace

bool IsDateValued(CalcContext& p, int field) {
    const std::string& block = p.Fields.CalcBlock(field);
    const size_t start = std::min(block.find_first_not_of(' '), block.size());
    return platform::AsciiUpper(block.substr(start, 5)) == std::string("DATE\0", 5);
}

void CalculateFields(CalcContext& p, int field) {
    p.Calc.Variables.clear();
    FieldTable& t = p.Fields;
    CalculateEntry(p, 0);
    if (field == 0) {
        for (int i = 1; i <= t.FieldCount; ++i) CalculateEntry(p, i);
    } else if (field <= t.FieldCount) {
        CalculateEntry(p, field);
    }
}

}  // namespace vora
