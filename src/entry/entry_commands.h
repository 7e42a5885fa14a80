// The command keys of the data entry screen, one line each in a table that
// the loop dispatches by extended key code.
#pragma once

#include <cstdint>
#include <vector>

namespace vora {

struct Program;

struct EntryCommand {
    uint8_t code;              // extended scan code
    const char* help;          // the command's name in the key help ("" for cursor keys)
    void (*run)(Program& p);   // null: the command is not available
    bool asksSave;             // the save question comes first when the record is unsaved
};

const std::vector<EntryCommand>& EntryCommands();

// Enter: the next field (after the last comes the first), at its start.
void NextFieldKey(Program& p);
// Tab: the previous field with a width, at its start.
void PreviousFieldKey(Program& p);

// Runs the command of an extended key; keys without a command are ignored.
void DispatchCommand(Program& p, uint8_t code);

}  // namespace vora
