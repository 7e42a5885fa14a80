// The calculation language: a text-rewriting evaluator. Each operator's
// result is written back into the expression as text (18 digits), so the
// value of a calculation is exactly what its intermediate texts say.
#pragma once

#include <stdexcept>
#include <string>

#include "calc/calc_state.h"

namespace vora {

// A calculation that cannot go on: a negative number raised to a fractional
// power, or a result beyond the extended range.
struct CalcError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Evaluates `expression` (which is consumed: empty afterwards) and returns
// the result text. Operators, highest priority first: "E" (exponent form),
// "^", "*" "/", "\" (integer quotient), "M" (remainder), "+" "-", and the
// comparisons "<" "=" ">", where NAME!=value assigns a variable. What is not
// a number reads as 0. Throws CalcError. The work is bounded by the length
// of the text.
std::string EvalExpr(CalcState& calc, std::string& expression);

}  // namespace vora
