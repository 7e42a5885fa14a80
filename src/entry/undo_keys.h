// Ctrl-U and Ctrl-R on the data entry screen: the last change to the
// datafile's records undone, and what was undone done again.
#pragma once

#include "program/control.h"

namespace vora {

struct Program;

Next UndoKey(Program& p);
Next RedoKey(Program& p);

}  // namespace vora
