#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "dates/dates.h"

namespace vora {
namespace {

constexpr const char* Us = "MM/DD/YYYY";

int32_t Day(const std::string& text, const char* form = Us, int thisYear = 1991) {
    return DateToDayNumber(text, form, thisYear);
}

TEST(DateToDayNumber, ReadsDatesAsTheirDayNumbers) {
    struct Case {
        const char* Text;
        const char* Form;
        const char* SameDay;  // the same date written in full, in "MM/DD/YYYY"
    } cases[] = {
        {"1/5/90", Us, "01/05/1990"},         // short components aligned, 19xx
        {" 01/05/1990  ", Us, "01/05/1990"},  // blanks around the text
        {"13/05/1990", Us, "01/05/1991"},     // month 13 is January of the next year
        {"14/05/1990", Us, "01/05/1991"},     // any month above 12 adds the whole year
        {"0/0/1990", Us, "01/01/1990"},       // month and day below 1 count as 1
        {"AB/CD/1990", Us, "01/01/1990"},     // unreadable components read as 0
        {"1/32/1990", Us, "02/01/1990"},      // no upper check on the day
        {"5/6", Us, "05/06/1991"},            // no year: this year
        {"", Us, "01/01/1991"},
        {"31-12-1988", "DD-MM-YYYY", "12/31/1988"},
        {"1-2-88", "DD-MM-YY", "02/01/1988"},
        {"1988/2/1", "YYYY/MM/DD", "02/01/1988"},
        {"88/02/01", "YY/MM/DD", "02/01/1988"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Day(c.Text, c.Form), Day(c.SameDay)) << c.Text << " as " << c.Form;
}

TEST(DateToDayNumber, CountsFromTheFirstOfJanuaryOfYearOne) {
    EXPECT_EQ(Day("01/01/0001"), 1);
    EXPECT_EQ(Day("12/31/0004"), 1461);
    EXPECT_EQ(Day("01/01/1990") - Day("01/01/1989"), 365);
    EXPECT_EQ(Day("1/5/90") - Day("01/01/1990"), 4);
    EXPECT_EQ(Day("01/01/1989") - Day("12/31/1988"), 1);
    EXPECT_EQ(Day("01/01/1990"), 726483);  // FIX(365.25 * 1989) + 1
    // One or three digits are taken as written; only two mean 19xx.
    EXPECT_EQ(Day("01/01/5"), Day("01/01/0005"));
    EXPECT_EQ(Day("01/01/990"), Day("01/01/0990"));
    EXPECT_EQ(Day("01/01/05"), Day("01/01/1905"));
    // No date: day numbers of 0 or below; absurd years stay inside 32 bits.
    EXPECT_LE(Day("01/01/0000"), 0);
    EXPECT_EQ(Day("01/01/99999999999"), INT32_MAX);
    EXPECT_EQ(Day("01/99999999999/1990"), INT32_MAX);
    // Every fourth year is a leap year, 1900 too.
    EXPECT_EQ(Day("03/01/1900") - Day("02/28/1900"), 2);
}

TEST(FormatDayNumber, WritesTheDateInTheFormat) {
    struct Case {
        const char* Form;
        const char* Text;
    } cases[] = {
        {Us, "12/31/1988"},        {"DD-MM-YYYY", "31-12-1988"}, {"YYYY/MM/DD", "1988/12/31"},
        {"DD-MM-YY", "31-12-88"},   {"MM/DD", "12/31"},           {"YY-MM-DD YYYY", "88-12-31 1988"},
    };
    const int32_t n = Day("12/31/1988");
    for (const Case& c : cases) EXPECT_EQ(FormatDayNumber(n, c.Form), c.Text) << c.Form;
    EXPECT_EQ(FormatDayNumber(n + 1, Us), "01/01/1989");
    EXPECT_EQ(FormatDayNumber(Day("2/29/1900"), Us), "02/29/1900");
    EXPECT_EQ(FormatDayNumber(1, Us), "01/01/0001");
    EXPECT_EQ(FormatDayNumber(0, Us), "");
    EXPECT_EQ(FormatDayNumber(-5, Us), "");
    EXPECT_EQ(FormatDayNumber(INT32_MAX, "YYYY"), "5879490");
}

TEST(DateFormForWidth, ShortensTheYearOnlyWhenTheFormatIsTooLong) {
    EXPECT_EQ(DateFormForWidth("DD-MM-YYYY", 8), "DD-MM-YY");
    EXPECT_EQ(DateFormForWidth("DD-MM-YYYY", 10), "DD-MM-YYYY");
    EXPECT_EQ(DateFormForWidth("YYYY/MM/DD", 8), "YY/MM/DD");
    EXPECT_EQ(FormatDayNumber(Day("31-12-1988", "DD-MM-YYYY"), DateFormForWidth("DD-MM-YYYY", 8)), "31-12-88");
}

// Every day of 1901 to 2099 against the civil calendar (where both agree on
// leap years), and the text of each day number read back.
TEST(DayNumbers, AgreeWithTheCalendarFrom1901To2099) {
    using namespace std::chrono;
    const sys_days first = year{1901} / January / 1;
    const int32_t firstNumber = Day("01/01/1901");
    int failures = 0;
    for (sys_days d = first; d <= sys_days{year{2099} / December / 31} && failures < 5; d += days{1}) {
        const year_month_day ymd{d};
        char text[16];
        std::snprintf(text, sizeof text, "%02u/%02u/%04d", static_cast<unsigned>(ymd.month()),
                      static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()));
        const int32_t n = Day(text);
        if (n - firstNumber != (d - first).count() || FormatDayNumber(n, Us) != text) {
            ADD_FAILURE() << text << " is day " << n;
            ++failures;
        }
    }
}

TEST(IsReadableDateForm, TakesThreePartsWithSlashOrHyphenBetween) {
    for (const char* good : {"MM/DD/YYYY", "DD/MM/YYYY", "YYYY-MM-DD", "YY/DD/MM", "DD-MM-YY", "MM-DD/YYYY",
                             "YYYY/DD/MM"})
        EXPECT_TRUE(IsReadableDateForm(good)) << good;
    for (const char* bad : {"DD.MM.YYYY", "YYYYMMDD", "MM/DD", "MM/DD/YYYY/", "/MM/DD/YYYY", "MM//DD/YYYY",
                            "MM/MM/YYYY", "M/D/YYYY", "MM/DD/YYY", "mm/dd/yyyy", "MM DD YYYY", "", "YY-MM-DD YYYY"})
        EXPECT_FALSE(IsReadableDateForm(bad)) << bad;
}

// Every readable form reads back every date it writes, so a date normalised
// in any of them stays the same day.
TEST(IsReadableDateForm, EveryReadableFormReadsBackWhatItWrites) {
    const char* orders[] = {"Y/M/D", "Y/D/M", "M/D/Y", "M/Y/D", "D/M/Y", "D/Y/M"};
    const char* dates[] = {"01/01/1901", "02/29/1904", "12/31/1999", "07/04/1950"};
    for (const char* order : orders) {
        for (const char* year : {"YYYY", "YY"}) {
            for (char sep : {'/', '-'}) {
                std::string form;
                for (const char* c = order; *c; ++c) {
                    if (*c == 'Y') form += year;
                    else if (*c == 'M') form += "MM";
                    else if (*c == 'D') form += "DD";
                    else form += sep;
                }
                ASSERT_TRUE(IsReadableDateForm(form)) << form;
                for (const char* date : dates) {
                    const std::string text = FormatDayNumber(Day(date), form);
                    EXPECT_TRUE(DateFitsForm(text, form, 1991)) << text << " in " << form;
                    EXPECT_EQ(Day(text, form.c_str()), Day(date)) << text << " in " << form;
                }
            }
        }
    }
}

// Two digits take the century that makes sense today: this one up to ten
// years ahead, else the one before. Four digits are taken as written.
TEST(DateToDayNumber, TwoDigitYearsTakeTheCenturyOfToday) {
    struct Case {
        const char* Text;
        int ThisYear;
        const char* SameDay;
    } cases[] = {
        {"1/5/26", 2027, "01/05/2026"}, {"1/5/27", 2027, "01/05/2027"}, {"1/5/37", 2027, "01/05/2037"},
        {"1/5/38", 2027, "01/05/1938"}, {"1/5/60", 2027, "01/05/1960"}, {"1/5/00", 2027, "01/05/2000"},
        {"1/5/99", 2027, "01/05/1999"}, {"1/5/90", 1991, "01/05/1990"}, {"1/5/01", 1991, "01/05/1901"},
        {"1/5/95", 2095, "01/05/2095"}, {"1/5/05", 2095, "01/05/2005"}, {"1/5/06", 2000, "01/05/2006"},
        {"1/5/10", 2000, "01/05/2010"}, {"1/5/11", 2000, "01/05/1911"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Day(c.Text, Us, c.ThisYear), Day(c.SameDay)) << c.Text << " in " << c.ThisYear;
        EXPECT_EQ(Day(c.Text, "MM/DD/YY", c.ThisYear), Day(c.SameDay)) << c.Text << " in " << c.ThisYear;
    }
    EXPECT_EQ(Day("1/5/0026", Us, 2027), Day("01/05/0026", Us, 1991));  // four digits as written
    EXPECT_EQ(Day("1/5/1938", Us, 2027), Day("01/05/1938", Us, 1991));
    // A date written for a narrow field reads back as the same day.
    EXPECT_TRUE(DateFitsForm("12/31/30", "MM/DD/YY", 2027));
    EXPECT_EQ(Day(FormatDayNumber(Day("12/31/2030"), "MM/DD/YY"), "MM/DD/YY", 2027), Day("12/31/2030"));
}

TEST(DateFitsForm, OnlyADayOfTheCalendarWrittenInTheForm) {
    struct Case {
        const char* Text;
        const char* Form;
        bool Fits;
    } cases[] = {
        {"03/14/2025", Us, true},
        {"  3/4/25 ", Us, true},           // short parts and blanks around: read as typed
        {"03-14-2025", Us, true},          // either separator reads
        {"02/29/1900", Us, true},          // every fourth year is a leap year
        {"03/14/2025", "DD/MM/YYYY", false},  // month 14
        {"02/30/1990", Us, false},
        {"00/10/1990", Us, false},
        {"01/01/0000", Us, false},         // no day number
        {"03/14/20255", Us, false},        // a part longer than the form's
        {"03/14/2025", "MM/DD/YY", false},
        {"03/14", Us, false},              // a part missing
        {"03/14/2025/1", Us, false},
        {"3/14/ 25", Us, false},
        {"A3/14/2025", Us, false},
        {"14.03.2025", "DD.MM.YYYY", false},  // no readable form
        {"1990/12/31", Us, false},
    };
    for (const Case& c : cases) EXPECT_EQ(DateFitsForm(c.Text, c.Form, 2027), c.Fits) << c.Text << " in " << c.Form;
}

TEST(ReformatDate, MovesTheLastComponentToTheFront) {
    struct Case {
        const char* Before;
        const char* After;
    } cases[] = {
        {"12/31/1990", "1990/12/31"}, {"1990/12/31", "31/1990/12"}, {"31/1990/12", "12/31/1990"},
        {"31-12-1990", "1990-31-12"}, {"12/31-1990", "1990-12/31"}, {"12311990", "12311990"},
        {"12/31/1990  ", "1990/12/31  "},  // the value's trailing blanks stay at the end
        {"          ", "          "},
    };
    for (const Case& c : cases) EXPECT_EQ(ReformatDate(c.Before), c.After) << c.Before;
    std::string v = "12/31/1990";
    for (int i = 0; i < 3; ++i) v = ReformatDate(v);
    EXPECT_EQ(v, "12/31/1990");
}

TEST(DateSortKey, RearrangesValuesAsYearMonthDay) {
    std::vector<std::string> values = {"12/31/1990", "01/05/1991", "02/29/1900"};
    DateSortKey(Us, values);
    EXPECT_EQ(values, (std::vector<std::string>{"19901231", "19910105", "19000229"}));
    // The format is shortened to the first value: two-digit years.
    values = {"31-12-90", "05-01-91"};
    DateSortKey("DD-MM-YYYY", values);
    EXPECT_EQ(values, (std::vector<std::string>{"901231", "910105"}));
    values = {"12/31", "1"};  // no year; short values give what they have
    DateSortKey(Us, values);
    EXPECT_EQ(values, (std::vector<std::string>{"1231", "1"}));
}

}  // namespace
}  // namespace vora
