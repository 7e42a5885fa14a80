/*
 * Compares two images of the same records one unit at a time. Each unit is scanned from the front
 * for its first difference and, if there is one, from the back for its last, in wide steps that
 * narrow to single bytes. The offsets found count from the start of the whole text.
 */
#include "datafile/changed_bytes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/byte_moves.h"

namespace vora {
namespace {

using platform::LoadWord;

#ifdef __SSE2__
// A bit for each of the 16 bytes at `a` and `b` that differ.
unsigned DifferingBytes(const char* a, const char* b) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    // Equal bytes give set bits, so the mask is inverted; the bits above 16 must go or equal
    // blocks would look different.
    return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) & 0xFFFFu;
}
#endif

// Where `a` and `b` (`n` bytes each) first differ; n when they do not.
size_t FirstDifference(const char* a, const char* b, size_t n) {
    size_t i = 0;
#ifdef __SSE2__
    for (; i + 16 <= n; i += 16)
        if (const unsigned d = DifferingBytes(a + i, b + i)) return i + static_cast<size_t>(std::countr_zero(d));
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= n; i += 8)
            if (const uint64_t x = LoadWord(a + i) ^ LoadWord(b + i)) return i + static_cast<size_t>(std::countr_zero(x)) / 8;
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// One past where `a` and `b` last differ; 0 when they do not.
size_t EndOfDifference(const char* a, const char* b, size_t n) {
    size_t i = n;
#ifdef __SSE2__
    // The mask fills the low half of 32 bits: if byte 3 is the last to differ, 28 leading zeros
    // give i - 16 + 4, one past it.
    for (; i >= 16; i -= 16)
        if (const unsigned d = DifferingBytes(a + i - 16, b + i - 16)) return i - 16 + 32 - static_cast<size_t>(std::countl_zero(d));
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; i >= 8; i -= 8)
            if (const uint64_t x = LoadWord(a + i - 8) ^ LoadWord(b + i - 8))
                return i - static_cast<size_t>(std::countl_zero(x)) / 8;
    }
    while (i > 0 && a[i - 1] == b[i - 1]) --i;
    return i;
}

}  // namespace

std::vector<ChangedStretch> ChangedStretches(std::string_view before, std::string_view after, size_t unit,
                                             size_t joinGap) {
    std::vector<ChangedStretch> stretches;
    const size_t size = std::min(before.size(), after.size());
    // A unit of 0 would never advance the loop.
    unit = std::max<size_t>(unit, 1);
    for (size_t at = 0; at < size; at += unit) {
        const size_t n = std::min(unit, size - at);
        const size_t first = FirstDifference(before.data() + at, after.data() + at, n);
        if (first == n) continue;
        const size_t from = at + first, to = at + EndOfDifference(before.data() + at, after.data() + at, n);
        // Units ascend, so `from` is never below the last End and the subtraction cannot wrap.
        // With joinGap 8, [2, 5) and [12, 14) become [2, 14).
        if (!stretches.empty() && from - stretches.back().End <= joinGap) {
            stretches.back().End = to;
        } else {
            stretches.push_back({from, to});
        }
    }
    return stretches;
}

}  // namespace vora
