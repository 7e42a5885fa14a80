// Any text as a calculation: the evaluator must end without a crash (a
// refused calculation throws CalcError), and the result text of a number
// must read back as the same text.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "calc/eval_expr.h"
#include "calc/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    vora::CalcState calc;
    try {
        std::string copy = text;
        vora::EvalExpr(calc, copy);
        if (!copy.empty()) std::abort();
    } catch (const vora::CalcError&) {
    }
    if (static_cast<int>(calc.Variables.size()) > vora::MaxCalcVariables) std::abort();

    // The number-to-text rule is a fixed point: written, read and written again.
    long double value = vora::ReadLeadingNumber(text);
    if (size >= sizeof(long double)) std::memcpy(&value, data, sizeof value);
    if (!std::isfinite(value)) return 0;
    const std::string once = vora::NumberToText(value);
    const long double back = vora::ReadLeadingNumber(once);
    if (!std::isfinite(back)) return 0;  // rounded up past the largest value
    if (vora::NumberToText(back) != once) std::abort();
    return 0;
}
