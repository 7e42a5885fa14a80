// The key-script notation of the headless mode: characters stand for
// themselves, names in braces for other keys and for script actions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace vora::platform {

struct ScriptStep {
    enum class Kind { Key, Snap, Wait, Mouse, Ahead };
    Kind Kind = Kind::Key;
    KeyPair Key;
    int A = 0, B = 0, C = 0;  // Wait: seconds; Mouse: row, col, buttons
    // Ahead: the key step after it stands waiting (typed ahead) once the
    // steps before it have been read.
};

struct ScriptError {
    size_t Position = 0;  // byte offset in the script
    int Line = 1, Column = 1;
    std::string Message;
};

// Parses a script. Returns false with `error` set on an unknown name.
bool ParseKeyScript(std::string_view script, std::vector<ScriptStep>& steps, ScriptError& error);

// The script name of a key pair, such as "{F1}" or "a", for --keytest and tests.
std::string KeyName(KeyPair key);

}  // namespace vora::platform
