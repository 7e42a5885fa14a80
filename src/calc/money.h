// The money format of fields whose name ends in "$".
#pragma once

#include <string>

namespace vora {

struct CalcContext;

// A value for a money field of `width` characters. Wider than 4: right
// aligned with two decimals ("   1234.50" in 10). Up to 4: the result text
// with as many decimals as fit, from the left. A value that cannot be shown
// without losing digits before the point gives a row of "*".
std::string FormatMoney(long double value, int width);
std::string FormatMoney(CalcContext& p, long double value, int field);

// True when the field's name (its label) ends in "$".
bool IsMoneyField(CalcContext& p, int field);

// A typed money value reformatted after "$" and "," are removed. A value too
// large for the field is left as typed, so nothing the user typed is lost.
std::string ReformatMoneyValue(const std::string& value);

}  // namespace vora
