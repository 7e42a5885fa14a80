// The opening menu: the screen shown when no datafile is open.
#pragma once

#include "program/control.h"

namespace vora {

struct Program;

// The opening-menu loop from its top, every file closed. Returns OpenOther
// when a datafile (DatafileName) is to be opened, or EndProgram.
Next OpeningMenu(Program& p);

}  // namespace vora
