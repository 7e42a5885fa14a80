#include "platform/terminal_console.h"

namespace vora::platform {

std::unique_ptr<Console> OpenTerminalConsole(std::string& error) {
    error = "the terminal console is not available";
    return nullptr;
}

int RunKeyTest() { return 2; }

}  // namespace vora::platform
