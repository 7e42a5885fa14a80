// Keyboard macro recording and playback state.
#pragma once

#include <string>

namespace vora {

struct MacroState {
    // Recording: the hot key (both codes) followed by the keys recorded so far.
    bool Recording = false;
    std::string MacroBuffer;
    // Asked when the recording starts and written with the macro when it
    // ends: the description, and whether the macro on the hot key is to be
    // written over.
    std::string Description;
    bool Replacing = false;

    // Playback: the keys of the macro being played, in macro form. A copy,
    // so that a macro that opens another datafile plays on to its end.
    bool Playing = false;
    std::string PlayText;
    size_t PlayPos = 0;

    // Playback stopped by Ctrl-F7, resumed by the next.
    bool Paused = false;
    std::string PausedText;
    size_t PausedPos = 0;

    // Set when Esc typed during playback stopped it, so that a running
    // actionfile stops too; cleared when the next macro starts.
    bool StoppedByEsc = false;
};

}  // namespace vora
