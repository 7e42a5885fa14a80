// The calls key input makes into the macro recorder and player.
#pragma once

#include <optional>

#include "platform/console.h"

namespace vora {

struct Program;

// The next key of the macro being played, if one is being played. A stored
// hot key jumps to the start of its macro. A key typed meanwhile is thrown
// away; Esc stops the playback.
std::optional<platform::KeyPair> TakeMacroKey(Program& p);

// Hands a key just read to the recorder and player: it may start playback,
// append to a recording, or start or end one (Ctrl-F9). False when the
// recorder refused the key (it has no safe stored form): the caller reads
// another instead.
bool HandKeyToMacros(Program& p, platform::KeyPair key);

// Ctrl-F7 for macros: a macro being played is paused; otherwise a paused one
// plays on from its next key.
void PauseOrResumeMacro(Program& p);

}  // namespace vora
