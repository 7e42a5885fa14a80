// The stretches a rewrite changes, found a word or a block at a time,
// against the same found a byte at a time, on generated rewrites.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "datafile/changed_bytes.h"

namespace vora {
namespace {

// Both strings must be equally long and `unit` above zero. Each unit yields at most one stretch,
// from its first differing byte to just past its last, equal bytes between included: with unit 8,
// differences at 1 and 6 give {1, 7} even when `joinGap` is 0.
std::vector<ChangedStretch> ByteByByte(const std::string& before, const std::string& after, size_t unit,
                                       size_t joinGap) {
    std::vector<ChangedStretch> stretches;
    for (size_t at = 0; at < before.size(); at += unit) {
        const size_t end = std::min(before.size(), at + unit);
        size_t first = at, last = end;
        while (first < end && before[first] == after[first]) ++first;
        // Past this check the unit holds a difference, which stops the backward scan below without
        // a bounds test.
        if (first == end) continue;
        while (before[last - 1] == after[last - 1]) --last;
        // End is exclusive, so a gap of 0 means the stretches touch across a unit boundary.
        if (!stretches.empty() && first - stretches.back().End <= joinGap)
            stretches.back().End = last;
        else
            stretches.push_back({first, last});
    }
    return stretches;
}

TEST(ChangedStretches, TheSameAsLookingAtEveryByte) {
    // The fixed seed repeats the same rewrites each run, so a printed round identifies its case.
    std::mt19937 random(9);
    for (int round = 0; round < 3000; ++round) {
        const size_t units[] = {1, 7, 8, 16, 17, 37, 200, 4096};
        const size_t unit = units[random() % 8];
        std::string before(random() % 3000, '\0');
        for (char& c : before) c = static_cast<char>(random() % 3 == 0 ? random() : 'x');
        std::string after = before;
        for (int k = static_cast<int>(random() % 12); k > 0 && !after.empty(); --k) {
            const size_t at = random() % after.size();
            // The mask is 1 to 255, never 0, so each XOR alters its byte, though an overlapping
            // later edit may restore it.
            for (size_t n = random() % 40; n > 0 && at + n - 1 < after.size(); --n) after[at + n - 1] ^= static_cast<char>(1 + random() % 255);
        }
        const size_t joinGap = random() % 30;
        const std::vector<ChangedStretch> got = ChangedStretches(before, after, unit, joinGap),
                                          want = ByteByByte(before, after, unit, joinGap);
        ASSERT_EQ(got.size(), want.size()) << round;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Start, want[i].Start) << round << " " << i;
            EXPECT_EQ(got[i].End, want[i].End) << round << " " << i;
        }
    }
}

}  // namespace
}  // namespace vora
