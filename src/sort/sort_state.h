// The sort setting that "Sort datafile" uses, and the memory a sort may
// spend on keys.
#pragma once

#include <cstddef>

namespace vora {

// Bytes a sort may hold: a window of keys (32,767 keys of 256 bytes), or
// the records being put in their new order.
constexpr size_t kSortMemoryBudget = size_t{8} << 20;
// The fewest keys a window holds however small the budget: each pass of a
// windowed sort must carry at least one key to its final place.
constexpr int kMinSortWindow = 2;

struct SortState {
    int SortField = 0;      // the field sorted on; 0 = none
    int SortDirection = 1;  // 1 ascending, 0 descending
    size_t MemoryBudget = kSortMemoryBudget;
};

}  // namespace vora
