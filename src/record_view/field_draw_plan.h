// The draws of the fields' labels and values on the record screen that show:
// a label or value that the fields drawn after it cover cell for cell is left
// out, so the cells come out as if every field were drawn in turn.
#pragma once

#include <cstdint>

#include "datafile/field_table.h"
#include "program/entry_state.h"

namespace vora {

constexpr uint8_t DrawLabel = 1, DrawValue = 2;

// The plan for the fields as they stand, made again only when a field's
// place or the length of its label or value changed since it was made.
const EntryState::FieldDrawPlan& PlanFieldDraws(EntryState::FieldDrawPlan& plan, const FieldTable& t);

}  // namespace vora
