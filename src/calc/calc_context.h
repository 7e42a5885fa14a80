// The calculation context: the fields a calculation reads and writes, the
// calculation state, and the dates it reads and writes them in.
#pragma once

#include "calc/calc_state.h"
#include "datafile/field_table.h"
#include "dates/date_context.h"

namespace vora {

struct CalcContext : DateContext {
    CalcContext(const platform::Clock& clock, const DateSettings& settings, FieldTable& fields)
        : DateContext(clock, settings), Fields(fields) {}

    FieldTable& Fields;  // the datafile's, shared
    CalcState Calc;
};

}  // namespace vora
