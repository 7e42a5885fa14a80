#include "datafile/field_table.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vora {
namespace {

TEST(FieldTable, FieldNumbersCountFromOneWithinTheRoomMade) {
    FieldTable t;
    t.Resize(4);
    t.FieldCount = 3;
    for (int n = 1; n <= 4; ++n) t.At(n).Name = "F" + std::to_string(n);
    // Number n is the nth field in record order; the room past FieldCount is
    // there for a field the designer adds.
    ASSERT_EQ(t.Fields().size(), 3u);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(&t.At(n), &t.Fields()[static_cast<size_t>(n) - 1]) << n;
    EXPECT_EQ(t.At(4).Name, "F4");
    // Entry 0 of the calculations is the global block, kept with the header.
    t.Header.Calculation = "RATE=2";
    EXPECT_EQ(&t.CalcBlock(0), &t.Header.Calculation);
    EXPECT_EQ(&t.CalcBlock(2), &t.At(2).Calculation);
}

TEST(FieldTable, NumbersOutsideTheTableAreRefused) {
    const struct {
        int Capacity;
        int Number;
    } cases[] = {{4, 0}, {4, -1}, {4, 5}, {4, 1 << 30}, {0, 1}, {0, 0}};
    for (const auto& c : cases) {
        FieldTable t;
        t.Resize(c.Capacity);
        t.FieldCount = c.Capacity;
        const FieldTable& shown = t;
        EXPECT_THROW(t.At(c.Number), std::out_of_range) << c.Capacity << " " << c.Number;
        EXPECT_THROW(shown.At(c.Number), std::out_of_range) << c.Capacity << " " << c.Number;
        if (c.Number != 0) {
            EXPECT_THROW(t.CalcBlock(c.Number), std::out_of_range) << c.Number;
        }
    }
}

}  // namespace
}  // namespace vora
