/*
 * Converts between date text and day numbers, and derives date forms, sort keys and normalised
 * values from them. Reading aligns the text to the form, cuts out year, month and day by column
 * and adds up the days; FormatDayNumber takes that sum apart again. Both directions rest on
 * DaysBeforeYear and MonthLength, whose leap rules must agree. DateFitsForm is the strict test in
 * front of the lenient reader, and NormaliseDateValue rewrites a value only after it has passed.
 * The overloads taking a DateContext fetch the form, and where needed the current year, at each
 * call.
 */
#include "dates/dates.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "calc/number_text.h"
#include "datafile/field_table.h"
#include "dates/date_context.h"

namespace vora {
namespace {

constexpr float DaysPerYear = 365.25f;  // held in single precision
constexpr int DaysInMonths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsSeparator(char c) { return c == '/' || c == '-'; }

bool IsLeapYear(int64_t year) { return year % 4 == 0; }

// The month indexes the table, so it must be 1 to 12; the callers bound it before they call.
int MonthLength(int month, int64_t year) {
    return month == 2 && IsLeapYear(year) ? 29 : DaysInMonths[month - 1];
}

// FIX(365.25 * years): the product in extended precision, cut toward zero.
int64_t DaysBeforeYear(int64_t yearsBefore) {
    // For example, 1989 years give 726482.25, cut to 726482, which is the number of 31 December
    // 1989.
    return static_cast<int64_t>(std::trunc(static_cast<long double>(DaysPerYear) * yearsBefore));
}

// 0-based position of the first separator at or after `from`, or npos.
size_t FirstSeparator(std::string_view s, size_t from) {
    for (size_t i = from; i < s.size(); ++i)
        if (IsSeparator(s[i])) return i;
    return std::string_view::npos;
}

// The columns [begin, end) of the component starting at the first `letter`
// of `form`, running to the next separator or the end.
struct Columns {
    size_t Begin = 0, End = 0;
};
Columns ComponentColumns(std::string_view form, char letter) {
    size_t begin = form.find(letter);
    if (begin == std::string_view::npos) return {};
    size_t end = FirstSeparator(form, begin);
    return {begin, end == std::string_view::npos ? form.size() : end};
}

std::string Cut(std::string_view text, Columns c) {
    // substr would throw for a start beyond the text. An end beyond it is merely clipped, and the
    // {0, 0} of a missing component gives an empty string.
    if (c.Begin >= text.size()) return {};
    return std::string(text.substr(c.Begin, c.End - c.Begin));
}

void ReplaceAll(std::string& s, std::string_view what, std::string_view with) {
    // The search resumes behind the inserted text, so a replacement that contains the pattern is
    // not replaced again.
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

// A component read as a whole number (halves to the even neighbour), kept
// inside a range where the day arithmetic cannot overflow.
int64_t ComponentValue(const std::string& text, int64_t low, int64_t high) {
    long double v = std::nearbyint(ReadLeadingNumber(text));
    if (!(v >= low)) return low;  // also NaN
    if (v > high) return high;
    return static_cast<int64_t>(v);
}

std::string TwoDigits(int64_t n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(n));
    return buf;
}

std::string FormatYmd(std::string_view form, int64_t year, int month, int day) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04lld", static_cast<long long>(year));
    const std::string y4 = buf;
    std::string out(form);
    // "YYYY" has to go before "YY", or the shorter pattern would match twice inside it and 1990
    // would come out as "9090". The year is padded to at least four characters, so taking its last
    // two is possible for year 5 as well.
    ReplaceAll(out, "YYYY", y4);
    ReplaceAll(out, "MM", TwoDigits(month));
    ReplaceAll(out, "DD", TwoDigits(day));
    ReplaceAll(out, "YY", y4.substr(y4.size() - 2));
    return out;
}

// The pieces of `s` between its separators.
std::vector<std::string_view> SplitAtSeparators(std::string_view s) {
    std::vector<std::string_view> parts;
    size_t from = 0;
    // Each pass adds a part even when it is empty: "1//90" gives "1", "" and "90", and an empty
    // text gives one empty part. The parts are views, so the text behind `s` must outlive them.
    for (size_t sep = FirstSeparator(s, 0);; sep = FirstSeparator(s, from)) {
        const size_t end = sep == std::string_view::npos ? s.size() : sep;
        parts.push_back(s.substr(from, end - from));
        if (sep == std::string_view::npos) return parts;
        from = sep + 1;
    }
}

bool AllDigits(std::string_view s) {
    // An empty text passes, so callers check the length themselves.
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A year written with two digits: in this century when that is at most ten
// years ahead of `currentYear`, else in the one before (in 2027: 37 is 2037,
// 38 is 1938).
int64_t YearOfTwoDigits(int64_t n, int currentYear) {
    const int64_t century = currentYear - currentYear % 100;
    // The result stays in this century or the one before: in 2095, 03 is read as 2003 and not as
    // 2103.
    const int64_t year = century + n;
    return year > currentYear + 10 ? year - 100 : year;
}

std::string FitToWidth(std::string s, int width) {
    s.resize(static_cast<size_t>(std::max(width, 0)), ' ');
    return s;
}

}  // namespace

int32_t DateToDayNumber(std::string_view date, std::string_view form, int currentYear) {
    // The text is padded with separators to the form's length, so that a short or incomplete date
    // still has component ends to align. "1/5/90" for "MM/DD/YYYY" becomes "1/5/90////" here and "
    // 1/ 5/90////" after the loop.
    std::string text(TrimBlanks(date));
    while (text.size() < form.size()) text += '/';

    // Align short components: a blank goes in front of a component whose
    // separator comes earlier in the text than in the format.
    for (size_t i = 0; i < form.size(); ++i) {
        // Positions are counted from 1 so that 0 can mean no separator ahead. In the form's last
        // component rPos is therefore 0 and nothing more is inserted.
        size_t q = FirstSeparator(text, i);
        size_t r = FirstSeparator(form, i);
        long qPos = q == std::string::npos ? 0 : static_cast<long>(q) + 1;
        long rPos = r == std::string_view::npos ? 0 : static_cast<long>(r) + 1;
        if (rPos > qPos) text.insert(i, 1, ' ');
    }

    std::string layout(form);
    // The layout is stretched to the text's length and closed with a separator, so the last
    // component takes in whatever text remains. With "MM/DD/YY", the year of "1/5/1990" is cut as
    // "1990", not "19".
    layout.resize(std::max(layout.size(), text.size()), ' ');
    layout += '/';
    auto component = [&](char letter) {
        std::string part = Cut(text, ComponentColumns(layout, letter));
        std::erase_if(part, [](char c) { return c == ' ' || IsSeparator(c); });
        return part;
    };
    std::string yearText = component('Y');
    if (yearText.empty()) yearText = std::to_string(currentYear);
    // Just two-character years are widened. A year of one, three or more characters goes on as
    // typed.
    if (yearText.size() == 2 && AllDigits(yearText))
        yearText = std::to_string(YearOfTwoDigits(std::stoi(yearText), currentYear));
    else if (yearText.size() == 2)
        yearText = "19" + yearText;

    // Bounds keep every sum inside 64 bits; the result is clamped to 32.
    const int64_t year = ComponentValue(yearText, -100000000, 100000000);
    // The cap of 13 stands for any month above 12: the loop below then adds twelve months and
    // stops.
    const int64_t month = ComponentValue(component('M'), 1, 13);
    // The day is not held to the month's length, so 2/30/1990 runs on to the number of 3/2/1990.
    const int64_t day = ComponentValue(component('D'), 1, int64_t{1} << 40);

    // 12/31/1990 gives 726482 + 31, and the loop adds the 334 days of January to November: 726847.
    int64_t n = DaysBeforeYear(year - 1) + day;
    for (int m = 1; m < month; ++m) n += m <= 12 ? MonthLength(m, year) : 0;
    n = std::clamp<int64_t>(n, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(n);
}

int32_t DateToDayNumber(DateContext& p, std::string_view text) {
    return DateToDayNumber(text, p.Settings.DateForm, p.Clock.Now().Year);
}

std::string FormatDayNumber(int32_t n, std::string_view form) {
    if (n <= 0) return {};
    // y0 is the number of whole years before the date. 726847 / 365.25 is just under 1990, so y0
    // is 1989 and r is 365, a day in 1990.
    const int64_t y0 = static_cast<int64_t>(std::trunc(static_cast<long double>(n) / DaysPerYear));
    int64_t r = n - DaysBeforeYear(y0);
    // The last day of a leap year divides without remainder and so lands on the year itself: 1461
    // / 365.25 is exactly 4, which means 31 December of year 4, not day 0 of year 5.
    if (r == 0) return FormatYmd(form, y0, 12, 31);
    const int64_t year = y0 + 1;
    // Whole months are taken off r until it fits the current one; what is left is the day. An r of
    // 365 loses 334 days over eleven months and ends as 31 December.
    int month = 1;
    while (month < 12 && r > MonthLength(month, year)) r -= MonthLength(month++, year);
    return FormatYmd(form, year, month, static_cast<int>(r));
}

std::string FormatDayNumber(DateContext& p, int32_t n) { return FormatDayNumber(n, p.Settings.DateForm); }

std::string DateFormForWidth(std::string_view form, int width) {
    std::string out(form);
    // Only the year gives way: "MM/DD/YYYY" becomes "MM/DD/YY" for width 8 and stays at those
    // eight characters for width 5, so the result can still be longer than the field.
    if (static_cast<int>(out.size()) > width) ReplaceAll(out, "YYYY", "YY");
    return out;
}

std::string FormatDateForWidth(DateContext& p, int32_t n, int width) {
    return FormatDayNumber(n, DateFormForWidth(p.Settings.DateForm, width));
}

std::string TodayForWidth(DateContext& p, int width) {
    // One reading of the clock supplies year, month and day, so they belong to the same moment
    // even around midnight.
    const platform::DateTime now = p.Clock.Now();
    return FormatYmd(DateFormForWidth(p.Settings.DateForm, width), now.Year, now.Month, now.Day);
}

bool IsReadableDateForm(std::string_view form) {
    const std::vector<std::string_view> parts = SplitAtSeparators(form);
    if (parts.size() != 3) return false;
    int years = 0, months = 0, days = 0;
    for (std::string_view part : parts) {
        if (part == "YYYY" || part == "YY") ++years;
        else if (part == "MM") ++months;
        else if (part == "DD") ++days;
        else return false;
    }
    // Three accepted parts can still repeat one, as in "MM/DD/MM"; the counts rule that out.
    return years == 1 && months == 1 && days == 1;
}

std::string DateFormRefusal(std::string_view form) {
    return "Date format " + std::string(form) + " refused: use DD, MM and YYYY or YY, in any order, " +
           "with / or - between";
}

bool DateFitsForm(std::string_view text, std::string_view form, int currentYear) {
    if (!IsReadableDateForm(form)) return false;
    // Either separator splits the text, whichever the form uses, so "1-5-1990" fits "MM/DD/YYYY".
    const std::vector<std::string_view> parts = SplitAtSeparators(TrimBlanks(text));
    const std::vector<std::string_view> tokens = SplitAtSeparators(form);
    if (parts.size() != tokens.size()) return false;
    int64_t year = 0, month = 0, day = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        // Digits alone, and no more than the form's part has, keep stoll from throwing or
        // overflowing. This also refuses "1/5/1990" for "MM/DD/YY".
        if (parts[i].empty() || parts[i].size() > tokens[i].size() || !AllDigits(parts[i])) return false;
        const int64_t n = std::stoll(std::string(parts[i]));
        switch (tokens[i][0]) {
            case 'Y': year = parts[i].size() == 2 ? YearOfTwoDigits(n, currentYear) : n; break;
            case 'M': month = n; break;
            default: day = n; break;
        }
    }
    // The month's range is tested before MonthLength is called, because the month is its table
    // index.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > MonthLength(static_cast<int>(month), year))
        return false;
    // The reading rules must come to the same day, or the rewrite would move it.
    int64_t n = DaysBeforeYear(year - 1) + day;
    for (int m = 1; m < month; ++m) n += MonthLength(m, year);
    return DateToDayNumber(text, form, currentYear) == n;
}

std::string NormaliseDateValue(DateContext& p, const std::string& value) {
    if (TrimBlanks(value).empty() || !DateFitsForm(value, p.Settings.DateForm, p.Clock.Now().Year)) return value;
    // The width includes the value's blanks. In 2027, "1/5/90" padded to ten characters becomes
    // "01/05/1990", and padded to eight it becomes "01/05/90".
    const int width = static_cast<int>(value.size());
    return FitToWidth(FormatDateForWidth(p, DateToDayNumber(p, value), width), width);
}

std::string ReformatDate(const std::string& value) {
    const size_t end = value.find_last_not_of(' ');
    if (end == std::string::npos) return value;
    const size_t begin = value.find_first_not_of(' ');
    std::string_view date = std::string_view(value).substr(begin, end + 1 - begin);
    const size_t sep = date.find_last_of("/-");
    if (sep == std::string_view::npos) return value;
    // The characters are only reordered, so the value keeps its length, and leading blanks stay in
    // front.
    return value.substr(0, begin) + std::string(date.substr(sep + 1)) + date[sep] +
           std::string(date.substr(0, sep)) + value.substr(end + 1);
}

void DateSortKey(std::string_view form, std::vector<std::string>& values) {
    if (values.empty()) return;
    // The first value's length decides the columns for the whole list, so the values should share
    // one width.
    std::string_view shortened = form.substr(0, std::min(form.size(), values[0].size()));
    const Columns year = ComponentColumns(shortened, 'Y');
    const Columns month = ComponentColumns(shortened, 'M');
    const Columns day = ComponentColumns(shortened, 'D');
    // With year first, comparing keys as text compares dates: "01/05/1990" gives "19900105".
    // Eight-character values give "900105", ordered by the two-digit year.
    for (std::string& v : values) v = Cut(v, year) + Cut(v, month) + Cut(v, day);
}

void DateSortKey(DateContext& p, std::vector<std::string>& values) { DateSortKey(p.Settings.DateForm, values); }

bool IsDateBlock(std::string_view block) {
    while (!block.empty() && block.front() == ' ') block.remove_prefix(1);
    // The length is given so that the closing NUL counts. A block with a second line has another
    // length and is not a date block.
    constexpr std::string_view Date("DATE\0", 5);
    if (block.size() != Date.size()) return false;
    for (size_t i = 0; i < Date.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(block[i])) != Date[i]) return false;
    return true;
}

bool IsDateField(const FieldTable& t, int field) {
    // The bound is the table's capacity, not the fields in use, and 0 is admitted; any other
    // number answers false before CalcBlock is asked.
    if (field < 0 || field > t.FieldCapacity) return false;
    return IsDateBlock(t.CalcBlock(field));
}

}  // namespace vora
