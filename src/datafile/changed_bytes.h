// Where a rewrite of stored records changes them, so that only the bytes
// that change are kept (in a journal, in the undo history) and not whole
// records of which a pass changes one field.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace vora {

// The bytes [Start, End) of a rewrite that hold changes.
struct ChangedStretch {
    size_t Start;
    size_t End;
};

// Where `after` differs from `before` (the same length), in order: for each
// `unit` bytes (a record) the stretch from its first changed byte to its
// last, stretches no more than `joinGap` bytes apart joined into one.
std::vector<ChangedStretch> ChangedStretches(std::string_view before, std::string_view after, size_t unit,
                                             size_t joinGap);

}  // namespace vora
