// The command-key help window of the data entry screen (Alt-F1).
#pragma once

#include <string>
#include <vector>

#include "program/control.h"
#include "ui/keys.h"

namespace vora {

struct Program;

// The lines of the window from its title to the bottom of the key grid.
std::vector<std::string> CommandHelpLines();

// Shows the window and waits for one key; returns it, or {0, 0} for Esc.
KeyPair CommandKeyHelp(Program& p);

// Alt-F1: the help window, then the function key pressed there, as if it
// had been pressed on the data entry screen.
Next CommandKeyHelpCommand(Program& p);

}  // namespace vora
