// The number reader against a plain reference: the number's characters cut
// out of the text (every "," and "$" removed first for NumericValue) and
// read by strtold, on a table of edge cases and on generated texts.
#include "calc/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace vora {
namespace {

// Compares against the character range directly, so a byte above 127 held in a signed char is
// simply no digit; the result needs no cast and no locale.
bool Digit(char c) { return c >= '0' && c <= '9'; }

// Returns the index of the first character at or after i that is no digit. With no digit at i it
// returns i itself, which is how the callers recognise an empty run.
size_t Digits(std::string_view s, size_t i) {
    while (i < s.size() && Digit(s[i])) ++i;
    return i;
}

// Marks out the number by hand and gives strtold only that piece. Handed the whole text, strtold
// would also take "inf", "nan", a leading tab and the hexadecimal "0x1A", which must read as 0
// here.
long double ReferenceLeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    // The cut begins at the sign, not after it, so "-0" reaches strtold whole and comes back as
    // negative zero.
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t intStart = i;
    i = Digits(text, i);
    // One digit on either side of the point is enough: "5." and ".5" are numbers, "." and "-." are
    // not.
    bool digits = i > intStart;
    if (i < text.size() && text[i] == '.') {
        const size_t fracStart = ++i;
        i = Digits(text, i);
        digits = digits || i > fracStart;
    }
    // A lone "-" gives positive zero here, unlike "-0"; Same tells the two apart.
    if (!digits) return 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const size_t expEnd = Digits(text, j);
        // An exponent counts only with a digit in it: "2E+" stays 2, while "1e+2x" takes the "+2"
        // and reads 100.
        if (expEnd > j) i = expEnd;
    }
    return std::strtold(std::string(text.substr(start, i - start)).c_str(), nullptr);
}

// Removing comes before cutting, so a separator may stand anywhere: "1$E3" becomes "1E3" and reads
// 1000, but "1 ,5" becomes "1 5" and reads 1.
long double ReferenceNumericValue(std::string_view text) {
    std::string plain;
    for (char c : text)
        if (c != ',' && c != '$') plain += c;
    return ReferenceLeadingNumber(plain);
}

// The same value to the last bit, zero's sign included.
::testing::AssertionResult Same(const std::string& text, long double got, long double want) {
    // The sign bits are compared as well because == holds between 0 and -0.
    if (got == want && std::signbit(got) == std::signbit(want)) return ::testing::AssertionSuccess();
    // A NaN is unequal even to itself, so two of them need their own test.
    if (std::isnan(got) && std::isnan(want)) return ::testing::AssertionSuccess();
    char a[64], b[64];
    std::snprintf(a, sizeof a, "%.25Lg", got);
    std::snprintf(b, sizeof b, "%.25Lg", want);
    return ::testing::AssertionFailure() << "\"" << text << "\" read " << a << ", want " << b;
}

// Each text goes through both readers, since they must differ where separators occur: "1,234" is 1
// to the first and 1234 to the second.
void ExpectBothReadersAgree(const std::string& t) {
    EXPECT_TRUE(Same(t, ReadLeadingNumber(t), ReferenceLeadingNumber(t)));
    EXPECT_TRUE(Same(t, NumericValue(t), ReferenceNumericValue(t)));
}

TEST(NumberReader, EdgeCasesReadAsTheReference) {
    const char* cases[] = {
        // blanks, signs, no number
        "", " ", "   ", "-", "+", "--1", "+-1", "- 1", " -0", "-0", "+0", "-0.0", "-.0E5", "0", "00000",
        // decimals
        "12.5abc", ".5", "5.", ".", "-.", "1.2.3", "0.1", "0.3", "-0.3", "0.0000001", ".000000000000000000000001",
        "3.14159265358979323846264338327950288", "123456.789", "999999.995", "0.1000000000000000055511151231257827",
        // thousands and money
        "1,234", "1,234.50", " $1,234.50", "$-1,234.56", "-$1,234.56", "$ 5", "$$5", ",5", "$,.5", "1,2.3,4",
        "1 ,5", "12,345,678.90", "$.50", "(12.00)", "$", ",", "$,", "1$E3", "1E,3", "1E$-2", "-$", "$-",
        // letters and other characters
        "A1", "E5", "e5", "1 2", "12abc", "x", "1x2", "\t5", "0x1A", "inf", "nan",
        // long digit strings
        "1234567890123456789", "12345678901234567890", "18446744073709551615", "18446744073709551616",
        "99999999999999999999999999999", "0000000000000000000000000012", "1.2345678901234567890123",
        "123456789012345678.75", "9223372036854775807.5", "0.99999999999999999999", "100000000000000000000000",
        "1.00000000000000000000000000001", "36028797018963967", "9007199254740993",
        // exponents
        "1E3", "1e+2x", "2E", "3E-", "2E+", "1E27", "1E28", "1E-27", "1E-28", "1E308", "1E4932", "1E4933",
        "1E-4950", "1E-5000", "1E99999999999", "1E-99999999999", "12.5E-3", "-7e0", "1E0000000000003",
        "5E-324", "123456789E20", "1234567890123456789E8", "1234567890123456789E-27", "0E999999", ".5E1",
        "1.E2", "1e2e3",
        // date pieces and money forms as fields hold them
        "01", "12/31/1999", "31.12.99", "2026-01-01", "        1.50", "  12,000.00  ", "-$0.01", "$1,000,000",
    };
    for (const char* c : cases) ExpectBothReadersAgree(c);
}

TEST(NumberReader, GeneratedTextsReadAsTheReference) {
    // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
    std::mt19937 rng(12345);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Forty of the 49 characters are digits, which makes long digit runs common and still mixes in
    // signs, points and exponents.
    const std::string alphabet = "0123456789012345678901234567890123456789 +-.eE,$x";
    for (int i = 0; i < 20000; ++i) {
        std::string t;
        const int n = pick(30);
        for (int k = 0; k < n; ++k) t += alphabet[static_cast<size_t>(pick(static_cast<int>(alphabet.size())))];
        ExpectBothReadersAgree(t);
    }
    // Values as programs write them: fixed, exponent and money forms.
    char b[64];
    for (int i = 0; i < 20000; ++i) {
        // The product of two 32-bit draws lies below 2^64 and is scaled by 2^-80 to 2^39, so
        // values stay below 2^103, 32 digits before the point. With sign, point and 19 decimals
        // that is 53 characters, which fit in b.
        const long double v = std::ldexp(static_cast<long double>(rng()) * rng(), pick(120) - 80) * (pick(2) ? 1 : -1);
        switch (pick(4)) {
            case 0: std::snprintf(b, sizeof b, "%.*Lf", pick(20), v); break;
            case 1: std::snprintf(b, sizeof b, "%.*Le", pick(21), v); break;
            case 2: std::snprintf(b, sizeof b, "%*.*Lg", pick(30), pick(25), v); break;
            default: std::snprintf(b, sizeof b, "$%'.2Lf", v); break;
        }
        std::string t = b;
        if (pick(3) == 0) {  // thousands separators
            const size_t point = t.find('.');
            // Goes leftward, so an insertion never shifts the places still to come: 12345678.9
            // becomes 12345,678.9 and then 12,345,678.9.
            for (size_t at = (point == std::string::npos ? t.size() : point); at > 4; at -= 3)
                if (Digit(t[at - 4])) t.insert(at - 3, ",");
        }
        ExpectBothReadersAgree(t);
    }
}

// Blanks and NULs trimmed from both ends, the tail eight bytes a step:
// generated texts of blanks, NULs and bytes one bit away from them, against
// a byte-by-byte trim.
TEST(TrimBlanksTest, GeneratedTextsTrimAsByteByByte) {
    std::mt19937 gen(32);
    // The explicit length 4 keeps the NULs, at which a plain C string would end. The first four
    // bytes are therefore the ones to trim.
    const std::string bytes = std::string(" \0\0 ", 4) + "x\xa0\x01!@`" + std::string(1, '\x20');
    for (int n = 0; n < 5000; ++n) {
        std::string text(gen() % 40, ' ');
        // Two draws in three take a blank or NUL, so long runs to trim are frequent at both ends.
        for (char& c : text) c = gen() % 3 ? bytes[gen() % 4] : bytes[gen() % bytes.size()];
        std::string_view want = text;
        while (!want.empty() && (want.front() == ' ' || want.front() == '\0')) want.remove_prefix(1);
        while (!want.empty() && (want.back() == ' ' || want.back() == '\0')) want.remove_suffix(1);
        const std::string_view got = TrimBlanks(text);
        ASSERT_EQ(got, want) << n;
        // Equal contents do not show equal places. For a text of nothing but blanks and NULs, the
        // empty result must point at the end of the text, where trimming the front first leaves
        // it.
        ASSERT_EQ(got.data() - text.data(), want.data() - text.data()) << n;
    }
}

}  // namespace
}  // namespace vora
