/*
 * Converts between decimal text and long double for calculations and money. NumberToText writes
 * forms that ReadLeadingNumber accepts, including the leading blank, a point with no digit before
 * it and the exponent, so a result can stand in an expression as text and be read again as an
 * operand.
 */
#include "calc/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vora {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipDigits(std::string_view s, size_t i) {
    while (i < s.size() && IsDigit(s[i])) ++i;
    return i;
}

}  // namespace

// The result points into the caller's characters, which must outlive it.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\0')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    return text;
}

long double ReadLeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t intStart = i;
    i = SkipDigits(text, i);
    bool digits = i > intStart;
    if (i < text.size() && text[i] == '.') {
        const size_t fracStart = ++i;
        i = SkipDigits(text, i);
        digits = digits || i > fracStart;
    }
    // A sign or point without a digit is no number, while ".5" and "5." both are.
    if (!digits) return 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const size_t expEnd = SkipDigits(text, j);
        // An "E" without digits after it is left out, so "12E+" reads as 12.
        if (expEnd > j) i = expEnd;
    }
    // strtold is exactly rounded; the program never changes the C locale.
    std::string number(text.substr(start, i - start));
    // The copy adds the closing NUL that strtold needs and holds just what the scan accepted, so
    // "0x1F" reads as 0, not as hexadecimal.
    return std::strtold(number.c_str(), nullptr);
}

long double NumericValue(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (char c : text)
        if (c != ',' && c != '$') plain += c;
    return ReadLeadingNumber(plain);
}

std::string NumberToText(long double value) {
    const bool negative = std::signbit(value);
    const long double magnitude = std::fabs(value);
    // digits: the significant digits; exponent: the power of ten of the first.
    std::string digits;
    int exponent = 0;
    if (magnitude != 0) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17Le", magnitude);
        // Taken from the rounded text, so a value that rounds up to the next power of ten gets
        // that power's exponent.
        exponent = std::atoi(buf + 20);  // "d.ddddddddddddddddde+XX"
        if (exponent >= -1) {
            // 18 significant digits reach no further than the 18th decimal.
            digits = std::string(1, buf[0]) + std::string(buf + 2, 17);
        } else {
            // Below 0.1 the 18th decimal place limits the digits.
            std::snprintf(buf, sizeof buf, "%.18Lf", magnitude);
            std::string_view fraction(buf + 2);  // after "0."
            size_t first = fraction.find_first_not_of('0');
            if (first != std::string_view::npos) {
                digits = fraction.substr(first);
                // 0.05 has one zero after the point, so first is 1 and the exponent is -2; the
                // text below then puts one zero back.
                exponent = -static_cast<int>(first) - 1;
            }
        }
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
    }
    // Negative zero and values too small for the 18th decimal end here too, so "-0" is not
    // written.
    if (digits.empty()) return " 0";

    std::string text = negative ? "-" : " ";
    if (exponent >= 18) {
        text += digits[0];
        if (digits.size() > 1) text += "." + digits.substr(1);
        text += "E+" + std::to_string(exponent);
    } else if (exponent < 0) {
        text += "." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        // The point goes after exponent + 1 digits: digits 125 with exponent 1 give 12.5, while
        // digits 12 with exponent 3 are filled up to 1200.
        const size_t whole = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            text += digits + std::string(whole - digits.size(), '0');
        } else {
            text += digits.substr(0, whole) + "." + digits.substr(whole);
        }
    }
    return text;
}

}  // namespace vora
