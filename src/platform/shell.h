// The command interpreter, run as an interactive child process.
#pragma once

namespace vora::platform {

// Runs $SHELL (else /bin/sh) on the program's terminal and waits until the
// user leaves it. Interrupt and quit keys go to the shell, not to the
// program. Returns false when the shell could not be started.
bool RunInteractiveShell();

}  // namespace vora::platform
