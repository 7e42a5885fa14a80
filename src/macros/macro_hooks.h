// The calls key input makes into the macro recorder and player.
#pragma once

#include <optional>

#include "platform/console.h"

namespace vora {

struct Program;

// The next key of the macro being played, if one is being played.
std::optional<platform::KeyPair> TakeMacroKey(Program& p);

// Hands a key just read to the recorder and player: it may start playback,
// append to a recording, or start or end one.
void HandKeyToMacros(Program& p, platform::KeyPair key);

}  // namespace vora
