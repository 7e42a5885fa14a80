// The data entry screen: the record editing loop of the open datafile.
#pragma once

namespace vora {

struct Program;

// Enters the data entry screen; leaves it by returning to the opening menu.
[[noreturn]] void DataEntryScreen(Program& p);

}  // namespace vora
