// The DOS shell command: the user's command interpreter, and back.
#pragma once

namespace vora {

struct Program;

// Clears the screen in light grey on black, gives the terminal to the
// command interpreter until the user leaves it, then makes the directory
// current again (asking for one if it has gone). "Not enough memory for DOS
// SHELL" when the interpreter cannot be started. The caller redraws.
void DosShell(Program& p);

// Alt-F10: the shell, then the record screen redrawn and field 1 entered.
void DosShellCommand(Program& p);

}  // namespace vora
