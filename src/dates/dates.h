// Dates: date text in the program's date format (DateForm, e.g. "MM/DD/YYYY")
// and day numbers, through which dates are compared, calculated and sorted.
// Day number = FIX(365.25 * (year - 1)) + day of the year; every fourth year
// is a leap year. Numbers of 0 or below stand for no date.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vora {

struct DateContext;
struct FieldTable;

// Reads date text laid out by `form`. Short components are aligned to the
// form ("1/5/90" for "MM/DD/YYYY"), a two-digit year lies in the century of
// `currentYear` when that is at most ten years ahead of it, else in the one
// before (in 2027: 26 is 2026, 37 is 2037, 38 is 1938), an empty year is
// `currentYear`, months and days below 1 count as 1, a month above 12
// adds the whole year. Never fails; results beyond 32 bits are clamped.
int32_t DateToDayNumber(std::string_view text, std::string_view form, int currentYear);
// The same in the program's date format and this year.
int32_t DateToDayNumber(DateContext& p, std::string_view text);

// The date of a day number written in `form`; empty for 0 or below.
std::string FormatDayNumber(int32_t dayNumber, std::string_view form);
std::string FormatDayNumber(DateContext& p, int32_t dayNumber);

// The date format for a field: "YYYY" becomes "YY" when the format is
// longer than the field.
std::string DateFormForWidth(std::string_view form, int width);
// A day number written for a field of `width` characters.
std::string FormatDateForWidth(DateContext& p, int32_t dayNumber, int width);

// Today's date (from the clock) in the date format fitted to `width`.
std::string TodayForWidth(DateContext& p, int width);

// A date form the rules above read back as it was written: a year ("YYYY"
// or "YY"), a month ("MM") and a day ("DD"), each once and in any order,
// with one "/" or "-" between them. Any other form (other separators, none,
// a part missing or twice) turns dates into other dates, so it is refused
// wherever the date form is set.
bool IsReadableDateForm(std::string_view form);
// The text of the note that refuses `form`.
std::string DateFormRefusal(std::string_view form);

// True when `text` (blanks around it aside) is a date written in `form`, a
// readable form: three groups of digits between its separators, none longer
// than its part of the form, naming a day of the calendar (month 1 to 12, a
// day of that month, year 1 or later; a two-digit year as above). Only such
// a text is rewritten when a date is normalised.
bool DateFitsForm(std::string_view text, std::string_view form, int currentYear);

// A date field's value read as a date and written back in the date format,
// left-aligned at the value's width. A blank value stays blank, and so does
// a value that does not fit the date format: it is never turned into some
// other date.
std::string NormaliseDateValue(DateContext& p, const std::string& value);

// "Reformat date": the text after the last "/" or "-" moves to the front,
// followed by that separator and the text before it (12/31/1990 becomes
// 1990/12/31). Trailing blanks stay at the end; a value without a
// separator is returned unchanged.
std::string ReformatDate(const std::string& value);

// Sort keys for date values: each value becomes its year, month and day
// components, cut at the columns of the date format shortened to the length
// of the first value.
void DateSortKey(DateContext& p, std::vector<std::string>& values);
void DateSortKey(std::string_view form, std::vector<std::string>& values);

// A calculation block that is the single line DATE (any case, leading blanks
// allowed) marks a date field, not a formula.
bool IsDateBlock(std::string_view block);
bool IsDateField(const FieldTable& table, int field);

}  // namespace vora
