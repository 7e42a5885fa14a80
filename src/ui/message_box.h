// The one message, key-wait, yes/no and text-prompt box.
#pragma once

#include <string>
#include <string_view>

namespace vora {

struct Program;

// Shows `message` in a box at row 10 and takes the answer.
//  width 0: waits for one key; 1: a one-character answer (yes/no form);
//  2 or more: a text field of that width with the message on the frame.
//  mode 1: show the box and return at once, leaving it open;
//  negative mode: take the answer in capitals.
// `answer` is the preset on entry and the answer on return (empty for Esc).
// Returns the input width actually used (reduced when the box would not fit).
int MessageBox(Program& p, std::string_view message, std::string& answer, int width, int mode);

}  // namespace vora
