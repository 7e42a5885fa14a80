#include "calc/number_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace vora {

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\0')) text.remove_prefix(1);
    // The tail eight bytes a step (a stored value is mostly padding): a byte
    // is a blank or a NUL when nothing but the blank's bit is set; in the
    // last word that is not all blanks, its blanks at the end are counted
    // from its bits.
    constexpr uint64_t BlankBits = 0x2020202020202020ULL;
    while (text.size() >= 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + text.size() - 8, sizeof word);
        const uint64_t other = word & ~BlankBits;
        if (other == 0) {
            text.remove_suffix(8);
            continue;
        }
        const int lastBits =
            std::endian::native == std::endian::little ? std::countl_zero(other) : std::countr_zero(other);
        text.remove_suffix(static_cast<size_t>(lastBits / 8));
        return text;
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    return text;
}

namespace {

// Reads the number `text` begins with. With `Money` every "," and "$" is
// passed over wherever it stands, as though it were not there.
template <bool Money>
long double ReadNumber(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    auto passedOver = [](char c) { return Money && (c == ',' || c == '$'); };
    while (p < end && (*p == ' ' || passedOver(*p))) ++p;
    const char* const start = p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // The digits are gathered in `mantissa`; more than 19 of them, or a
    // large exponent, go to strtold.
    uint64_t mantissa = 0;
    int count = 0, decimals = 0;
    auto take = [&] {
        const int before = count;
        for (; p < end; ++p) {
            const unsigned d = static_cast<unsigned char>(*p) - '0';
            if (d <= 9) {
                mantissa = mantissa * 10 + d;
                ++count;
            } else if (!passedOver(*p)) {
                break;
            }
        }
        return count - before;
    };
    while (p < end && passedOver(*p)) ++p;
    take();
    if (p < end && *p == '.') {
        ++p;
        decimals = take();
    }
    if (count == 0) return 0;
    int exponent = 0;
    bool bigExponent = false;
    if (p < end && (*p == 'E' || *p == 'e')) {
        const char* q = p + 1;
        while (q < end && passedOver(*q)) ++q;
        bool expNegative = false;
        if (q < end && (*q == '+' || *q == '-')) {
            expNegative = *q == '-';
            ++q;
        }
        bool any = false;
        for (; q < end; ++q) {
            const unsigned d = static_cast<unsigned char>(*q) - '0';
            if (d <= 9) {
                any = true;
                if (exponent < 100000) exponent = exponent * 10 + static_cast<int>(d);
                else bigExponent = true;
            } else if (!passedOver(*q)) {
                break;
            }
        }
        if (any) {
            p = q;
            if (expNegative) exponent = -exponent;
        } else {
            exponent = 0;
        }
    }

    // Exact when the digits fit in the mantissa and the power of ten is
    // exact: one correctly rounded multiply or divide then gives just what
    // strtold gives.
    constexpr int ExactPowers = 27;  // 10^27 = 2^27 x 5^27, and 5^27 < 2^64
    static_assert(std::numeric_limits<long double>::digits >= 64);
    static constexpr auto Powers = [] {
        std::array<long double, ExactPowers + 1> t{};
        t[0] = 1;
        for (size_t k = 1; k < t.size(); ++k) t[k] = t[k - 1] * 10;
        return t;
    }();
    const int power = exponent - decimals;
    if (count <= 19 && !bigExponent && power >= -ExactPowers && power <= ExactPowers) {
        long double v = static_cast<long double>(mantissa);
        if (power > 0) v *= Powers[static_cast<size_t>(power)];
        else if (power < 0) v /= Powers[static_cast<size_t>(-power)];
        return negative ? -v : v;
    }

    // strtold is exactly rounded; the program never changes the C locale.
    std::string number;
    for (const char* q = start; q < p; ++q)
        if (!passedOver(*q)) number += *q;
    return std::strtold(number.c_str(), nullptr);
}

}  // namespace

long double ReadLeadingNumber(std::string_view text) { return ReadNumber<false>(text); }

long double NumericValue(std::string_view text) { return ReadNumber<true>(text); }

std::string NumberToText(long double value) {
    if (std::fabs(value) < 1e15L && value == std::trunc(value)) {
        const long long whole = static_cast<long long>(value);
        if (whole == 0) return " 0";
        char text[24] = {whole < 0 ? '-' : ' '};
        const char* end = std::to_chars(text + 1, text + sizeof text, whole < 0 ? -whole : whole).ptr;
        return std::string(text, static_cast<size_t>(end - text));
    }
    return NumberToTextInFull(value);
}

std::string NumberToTextInFull(long double value) {
    const bool negative = std::signbit(value);
    const long double magnitude = std::fabs(value);
    // digits: the significant digits; exponent: the power of ten of the first.
    std::string digits;
    int exponent = 0;
    if (magnitude != 0) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17Le", magnitude);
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
                exponent = -static_cast<int>(first) - 1;
            }
        }
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
    }
    if (digits.empty()) return " 0";

    std::string text = negative ? "-" : " ";
    if (exponent >= 18) {
        text += digits[0];
        if (digits.size() > 1) text += "." + digits.substr(1);
        text += "E+" + std::to_string(exponent);
    } else if (exponent < 0) {
        text += "." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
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
