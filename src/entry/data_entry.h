// The data entry screen: the record editing loop of the open datafile.
#pragma once

#include "program/control.h"

namespace vora {

struct Program;

// Runs the data entry screen of the open datafile until a command leaves it:
// returns OpeningMenu, OpenOther or EndProgram, never Stay or TopOfLoop.
Next DataEntryScreen(Program& p);

}  // namespace vora
