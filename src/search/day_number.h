// Day numbers of date text, as the query compares dates.
#pragma once

#include <cstdint>
#include <string_view>

namespace vora {

struct Program;

// The day number of `text` read in the program's date format.
int32_t DayNumberOfText(Program& p, std::string_view text);

}  // namespace vora
