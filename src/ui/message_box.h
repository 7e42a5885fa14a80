// The one message, key-wait, yes/no and text-prompt box.
#pragma once

#include <string>
#include <string_view>

namespace vora {

struct ScreenContext;

enum class BoxMode {
    Normal,     // take the answer as typed
    LeaveOpen,  // show the box and return at once, leaving it open
    Capitals,   // take the answer in capitals
};

// Shows `message` in a box at row 10 and takes the answer.
//  width 0: waits for one key; 1: a one-character answer (yes/no form);
//  2 or more: a text field of that width with the message on the frame.
// `answer` is the preset on entry and the answer on return (empty for Esc).
// Returns the input width actually used (reduced when the box would not fit).
int MessageBox(ScreenContext& p, std::string_view message, std::string& answer, int width, BoxMode mode);

}  // namespace vora
