// The command keys of the data entry screen, one line each in a table that
// the loop dispatches by extended key code, and that gives each command its
// name on the command key help and its item in the F10 menu.
#pragma once

#include <cstdint>
#include <vector>

#include "program/control.h"

namespace vora {

struct Program;

struct EntryCommand {
    uint8_t Code;             // extended scan code
    const char* Name;         // as the command key help lists it; "" for the movement keys
    const char* MenuItem;     // its item in the F10 menu; "" when the menu has none
    Next (*Run)(Program& p);  // what the loop does next; null when GetKey has already acted
    bool AsksSave;            // the save question comes first when the record is unsaved
};

const std::vector<EntryCommand>& EntryCommands();

// The entry of an extended key, or null when the key has no command.
const EntryCommand* FindEntryCommand(uint8_t code);

// Enter: the next field (after the last comes the first), at its start.
void NextFieldKey(Program& p);
// Tab: the previous field with a width, at its start.
void PreviousFieldKey(Program& p);

// Runs the command of an extended key; keys without a command are ignored.
Next DispatchCommand(Program& p, uint8_t code);

}  // namespace vora
