// Any values and calculation lines in a small field table: calculating all
// fields must end without a crash (a refused calculation throws CalcError)
// and leave every value exactly as wide as its field.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "calc/calculate_fields.h"
#include "calc/eval_expr.h"
#include "datafile/screen_file.h"
#include "platform/headless_console.h"
#include "program/program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Sections split at "|": field values A, B, C$, D, E, then the lines of
    // E's calculation, then the "VARIABLES:" block (lines split at "\n").
    std::vector<std::string> parts(7);
    size_t k = 0;
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '|' && k + 1 < parts.size()) {
            ++k;
        } else {
            parts[k] += c == '\n' && k >= 5 ? '\0' : c;
        }
    }
    static vora::platform::HeadlessConsole console({}, nullptr, nullptr, false);
    auto p = std::make_unique<vora::Program>(console, vora::platform::Clock(true, "1991-03-14T12:00:00"));
    vora::DimFieldTable(*p, 5);
    vora::FieldTable& t = p->Fields;
    t.FieldCount = 5;
    const char* names[] = {"A", "B", "C$", "D", "E"};
    const int widths[] = {10, 6, 10, 8, 12};
    const char* calcs[] = {"", "[A]*2", "[A]+[B]", "DATE", ""};
    for (int i = 1; i <= 5; ++i) {
        t.At(i).Name = names[i - 1];
        t.At(i).Width = widths[i - 1];
        t.At(i).Value = parts[static_cast<size_t>(i - 1)];
        t.At(i).Value.resize(static_cast<size_t>(widths[i - 1]), ' ');
        t.At(i).Calculation = calcs[i - 1];
        if (!t.At(i).Calculation.empty()) t.At(i).Calculation += '\0';
    }
    t.At(5).Calculation = parts[5];
    t.Header.Calculation = parts[6];
    try {
        vora::CalculateFields(*p, 0);
    } catch (const vora::CalcError&) {
    }
    for (int i = 1; i <= 5; ++i)
        if (static_cast<int>(t.At(i).Value.size()) != widths[i - 1]) std::abort();
    return 0;
}
