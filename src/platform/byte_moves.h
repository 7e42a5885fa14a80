// Moves of a few bytes at a time for the passes over records, where a call to
// memcpy for every value of a few bytes costs more than its copying.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vora::platform {

// The 8 bytes at `at` as one word, in the machine's order.
inline uint64_t LoadWord(const char* at) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
}

// Copies `n` bytes in pieces of sixteen, eight or four, the last one
// overlapping the one before: a value is a few words wide.
inline void CopyShort(char* to, const char* from, size_t n) {
    if (n >= 16) {
        for (size_t i = 0; i + 16 < n; i += 16) std::memcpy(to + i, from + i, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

}  // namespace vora::platform
