/*
 * Lays out a number as money text for a given width, rounding on its printed decimal digits.
 * Widths above 4 get a fixed, padded layout; smaller ones give up decimals until the text fits. An
 * empty result means "does not fit": FormatMoney then shows asterisks, while ReformatMoneyValue
 * hands back its input.
 */
#include "calc/money.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "calc/calc_context.h"
#include "calc/number_text.h"

namespace vora {
namespace {

// |value| rounded to `decimals` places, halves away from zero, as digits
// with a point (when decimals > 0). The rounding works on the exact decimal
// expansion, so 0.125 becomes 0.13.
std::string RoundedMagnitude(long double value, int decimals) {
    const long double magnitude = std::fabs(value);
    constexpr int Exact = 80;  // enough places for every value that can round to a cent
    const int size = std::snprintf(nullptr, 0, "%.*Lf", Exact, magnitude);
    std::vector<char> buf(static_cast<size_t>(size) + 1);
    std::snprintf(buf.data(), buf.size(), "%.*Lf", Exact, magnitude);
    std::string s(buf.data());
    const size_t point = s.find('.');
    const bool up = s[point + 1 + static_cast<size_t>(decimals)] >= '5';
    s.resize(point + 1 + static_cast<size_t>(decimals));
    if (up) {
        // The carry runs left over nines and past the point: 9.996 is cut to "9.99", turns into
        // "0.00" and gets a 1 in front, "10.00".
        size_t i = s.size();
        while (i-- > 0) {
            if (s[i] == '.') continue;
            if (s[i] != '9') {
                ++s[i];
                break;
            }
            s[i] = '0';
            if (i == 0) s.insert(0, 1, '1');
        }
    }
    if (decimals == 0) s.pop_back();  // the point
    return s;
}

bool AllZero(const std::string& digits) { return digits.find_first_not_of("0.") == std::string::npos; }

std::string Overflow(int width) { return std::string(static_cast<size_t>(width), '*'); }

// The numeric picture of (width - 3) digit places, a point and two decimals.
std::string WideMoney(long double value, int width) {
    std::string digits = RoundedMagnitude(value, 2);
    // No sign on a value that rounds to zero: -0.001 gives "0.00".
    if (value < 0 && !AllZero(digits)) digits.insert(0, 1, '-');
    if (static_cast<int>(digits.size()) > width) return {};
    return std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

std::string NarrowMoney(long double value, int width) {
    auto written = [&](int decimals) {
        std::string digits = RoundedMagnitude(value, decimals);
        const long double rounded = std::strtold(digits.c_str(), nullptr);
        return NumberToText(value < 0 ? -rounded : rounded);
    };
    std::string text = written(2);
    for (int decimals = 2; static_cast<int>(text.size()) > width && decimals > 0;) {
        const size_t point = text.find('.');
        if (point == std::string::npos) break;
        // `point` counts the leading blank or sign. In width 4, 1.249 is first " 1.25"; the point
        // at 2 leaves one decimal, and rounding the value itself afresh gives " 1.2", not the 1.3
        // that 1.25 would give.
        decimals = std::min(decimals - 1, std::max(width - static_cast<int>(point) - 1, 0));
        text = written(decimals);
    }
    // The blank is given up last: 1234 in width 4 becomes "1234", while -1234 must keep its sign
    // and fails.
    if (static_cast<int>(text.size()) > width && text[0] == ' ') text.erase(0, 1);
    if (static_cast<int>(text.size()) > width) return {};
    return text;
}

std::string MoneyOrEmpty(long double value, int width) {
    if (width <= 0) return "";
    // Must precede the layouts: infinity prints without the point that RoundedMagnitude indexes
    // from.
    if (!std::isfinite(value)) return {};
    return width > 4 ? WideMoney(value, width) : NarrowMoney(value, width);
}

}  // namespace

std::string FormatMoney(long double value, int width) {
    std::string text = MoneyOrEmpty(value, width);
    return text.empty() ? Overflow(width) : text;
}

std::string FormatMoney(CalcContext& p, long double value, int field) {
    return FormatMoney(value, p.Fields.At(field).Width);
}

bool IsMoneyField(CalcContext& p, int field) {
    const std::string& name = p.Fields.At(field).Name;
    return !name.empty() && name.back() == '$';
}

std::string ReformatMoneyValue(const std::string& value) {
    const int width = static_cast<int>(value.size());
    // Text without a number reads as 0, so ten blanks become "0.00" behind six blanks.
    std::string text = MoneyOrEmpty(NumericValue(value), width);
    if (text.empty()) return value;
    text.resize(value.size(), ' ');
    return text;
}

}  // namespace vora
