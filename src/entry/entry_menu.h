// The F10 menu of the data entry screen: the commands by name.
#pragma once

#include "program/control.h"

namespace vora {

struct Program;

// Runs the menu bar and its pull-downs. Returns the extended key code of
// the command chosen, or 0 for none. Some items act inside the menu.
int DataEntryMenu(Program& p);

// F10: the menu, then the command chosen, as if its key had been pressed.
Next EntryMenuCommand(Program& p);

}  // namespace vora
