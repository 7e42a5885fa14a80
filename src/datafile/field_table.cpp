/*
 * Sizes the table, lists its widths and reports bad field numbers.
 */
#include "datafile/field_table.h"

#include <stdexcept>

namespace vora {

void FieldTable::Refuse(int number) const {
    throw std::out_of_range("field " + std::to_string(number) + " of " + std::to_string(Defs_.size()));
}

std::vector<int> FieldTable::Widths() const {
    std::vector<int> widths{0};
    for (const FieldDef& f : Fields()) widths.push_back(f.Width);
    return widths;
}

void FieldTable::Resize(int capacity) {
    FieldCapacity = capacity;
    Header = {};
    // A negative capacity gives no fields. FieldCount stays as it was; Fields() limits it to the
    // new size.
    Defs_.assign(static_cast<size_t>(std::max(capacity, 0)), {});
}

}  // namespace vora
