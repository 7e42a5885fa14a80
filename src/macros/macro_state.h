// Keyboard macro recording and playback state.
#pragma once

#include <string>

namespace vora {

struct MacroState {
    bool Recording = false;
    bool Playing = false;
    std::string playText;   // keys of the macro being played, in stored form
    size_t playPos = 0;
};

}  // namespace vora
