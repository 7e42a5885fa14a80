// The memory a sort may spend on keys.
#pragma once

#include <cstddef>

namespace vora {

// Bytes a sort may hold: a window of keys (32,767 keys of 256 bytes), or
// the records being put in their new order.
constexpr size_t SortMemoryBudget = size_t{8} << 20;
// The fewest keys a window holds however small the budget: each pass of a
// windowed sort must carry at least one key to its final place.
constexpr int MinSortWindow = 2;

// The sort field and direction are the report definition's chosen sort
// (ReportState::ChosenSort).
struct SortState {
    size_t MemoryBudget = SortMemoryBudget;
};

}  // namespace vora
