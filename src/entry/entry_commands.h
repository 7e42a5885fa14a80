// The command keys of the data entry screen, one line each in a table that
// the loop dispatches by extended key code.
#pragma once

#include <cstdint>
#include <vector>

#include "app/control.h"

namespace vora {

struct Program;

struct EntryCommand {
    uint8_t code;             // extended scan code
    Next (*run)(Program& p);  // what the loop does next
    bool asksSave;            // the save question comes first when the record is unsaved
};

const std::vector<EntryCommand>& EntryCommands();

// Enter: the next field (after the last comes the first), at its start.
void NextFieldKey(Program& p);
// Tab: the previous field with a width, at its start.
void PreviousFieldKey(Program& p);

// Runs the command of an extended key; keys without a command are ignored.
Next DispatchCommand(Program& p, uint8_t code);

}  // namespace vora
