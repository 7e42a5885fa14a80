/*
 * Checks that a Clock built from a fixed moment's text reports through its flag whether that date
 * and time exist, and that Now gives an accepted moment back field by field.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace vora::platform {
namespace {

TEST(Clock, FixedMomentIsTakenOnlyWhenItExists) {
    const struct {
        const char* Text;
        bool Ok;
    } cases[] = {
        {"2024-02-29T12:30:00", true},   // a leap day
        {"1999-12-31T23:59:59", true},
        {"2023-02-29T12:30:00", false},  // no leap day that year
        {"1999-11-31T23:59:59", false},  // November has 30 days
        {"2024-01-01T-1:00:00", false},  // a negative hour
        {"2024-01-01T10:-5:00", false},
        {"2024-13-01T10:00:00", false},
        {"2024-01-01T10:00", false},
        {"2024-01-01T10:00:00x", false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so a constructor that left the flag unset
        // would fail every case.
        bool ok = !c.Ok;
        Clock clock(true, c.Text, &ok);
        EXPECT_EQ(ok, c.Ok) << c.Text;
    }
    Clock leap(true, "2024-02-29T12:30:05");
    const DateTime d = leap.Now();
    // Compared as one vector, so a mismatch prints all six fields together.
    EXPECT_EQ((std::vector<int>{d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second}),
              (std::vector<int>{2024, 2, 29, 12, 30, 5}));
}

}  // namespace
}  // namespace vora::platform
