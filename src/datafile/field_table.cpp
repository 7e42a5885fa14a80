#include "datafile/field_table.h"

#include <stdexcept>

namespace vora {

FieldDef& FieldTable::At(int number) {
    if (number < 1 || number > static_cast<int>(defs_.size()))
        throw std::out_of_range("field " + std::to_string(number) + " of " + std::to_string(defs_.size()));
    return defs_[static_cast<size_t>(number) - 1];
}

const FieldDef& FieldTable::At(int number) const { return const_cast<FieldTable&>(*this).At(number); }

std::vector<int> FieldTable::Widths() const {
    std::vector<int> widths{0};
    for (const FieldDef& f : Fields()) widths.push_back(f.Width);
    return widths;
}

void FieldTable::Resize(int capacity) {
    FieldCapacity = capacity;
    Header = {};
    defs_.assign(static_cast<size_t>(std::max(capacity, 0)), {});
}

}  // namespace vora
