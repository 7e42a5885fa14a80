// The terminal console: draws the cell buffer on the terminal with our own
// writer and decodes the terminal's key bytes into PC key pairs.
#pragma once

#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"

namespace vora::platform {

// Opens the terminal on standard input and output. Returns nullptr with
// `error` set when there is no usable terminal.
std::unique_ptr<Console> OpenTerminalConsole(std::string& error);

// The notice shown instead of the screen while the terminal is too small.
std::string SmallTerminalNotice(int cols, int rows);

// Shows the pair of every key pressed until Esc is pressed twice.
int RunKeyTest();

}  // namespace vora::platform
