// Numbers in text: reading the number a text begins with, and writing a
// result back as text the way calculations store it.
#pragma once

#include <string>
#include <string_view>

namespace vora {

// The number `text` begins with: leading blanks skipped, then sign, digits,
// point and an "E" exponent as far as they form a number. No number gives 0.
// A magnitude beyond the extended range reads as infinity.
long double ReadLeadingNumber(std::string_view text);

// ReadLeadingNumber after removing every "," and "$" (money and thousands).
long double NumericValue(std::string_view text);

// A result as text: rounded to 18 decimal places and to 18 significant
// digits; a leading blank (or "-"), no zero before the point, no trailing
// zeros or point; the exponent form (" 1.5E+20") from 1E18 upwards.
// The value must be finite.
std::string NumberToText(long double value);
// The same, worked out from the value's 18 significant digits as printed,
// for any finite value; NumberToText writes a whole number below 10^15
// (a page number, a count) straight from its digits.
std::string NumberToTextInFull(long double value);

// Blanks and NULs removed at both ends.
std::string_view TrimBlanks(std::string_view text);

}  // namespace vora
