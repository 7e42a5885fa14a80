/*
 * Checks how ClockText turns a 24-hour time and a date into one line of fixed width.
 */
#include <gtest/gtest.h>

#include "ui/keys.h"

namespace vora {
namespace {

TEST(ClockText, TwelveHourClockWithDate) {
    struct Case {
        int Hour, Minute;
        // A one-digit hour is filled differently by half of the day: 9:05 gives 09 and 13:45 a
        // blank and 1.
        const char* Text;
    } cases[] = {
        {9, 5, " 09:05 AM  03-14-1991 "}, {12, 0, " 12:00 PM  03-14-1991 "}, {0, 30, " 12:30 AM  03-14-1991 "},
        {13, 45, "  1:45 PM  03-14-1991 "}, {23, 59, " 11:59 PM  03-14-1991 "}, {12, 59, " 12:59 PM  03-14-1991 "},
    };
    for (const Case& c : cases) {
        std::string t = ClockText(c.Hour, c.Minute, 3, 14, 1991);
        EXPECT_EQ(t, c.Text) << c.Hour << ":" << c.Minute;
        EXPECT_EQ(t.size(), 22u);
    }
}

}  // namespace
}  // namespace vora
