#include "search/day_number.h"

#include <string>

#include "app/program.h"

namespace vora {

// Placeholder until the date routines land: date clauses compare nothing.
int32_t DayNumberOfText(Program&, std::string_view) { return 0; }

}  // namespace vora
