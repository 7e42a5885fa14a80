// The one message, key-wait, yes/no and text-prompt box.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "ui/edit_field.h"

namespace vora {

struct ScreenContext;

enum class BoxMode {
    Normal,     // take the answer as typed
    LeaveOpen,  // show the box and return at once, leaving it open
    Capitals,   // take the answer in capitals
};

// Whose keys a box takes. The macro recorder's own boxes take theirs
// straight (neither recorded nor played), and waiting for a key they answer
// with both codes of any key but Esc: the hot key of a macro.
enum class BoxKeys { Typed, Recorder };

// A box at row 10 showing `message` and taking the answer.
//  width 0: waits for one key; 1: a one-character answer (yes/no form);
//  2 or more: a text field of that width with the message on the frame.
// The input is narrowed when the box would not fit. Start opens the box's
// window; the caller closes it once the box has answered.
class MessageBoxWidget {
public:
    using Outcome = std::string;  // the answer (empty after Esc at a prompt)

    MessageBoxWidget(std::string_view message, std::string answer, int width, BoxMode mode,
                     BoxKeys keys = BoxKeys::Typed);
    std::optional<std::string> Start(ScreenContext& p);
    void Show(ScreenContext& p);
    std::optional<std::string> OnKey(ScreenContext& p, platform::KeyPair k);

    // The input width used, once started.
    int width() const { return Width_; }

private:
    std::string Message_;
    std::string Answer_;
    int Width_;
    BoxMode Mode_;
    BoxKeys Keys_;
    std::optional<LineEditor> Editor_;
};

// Shows `message` in a box at row 10 and takes the answer (see above).
// `answer` is the preset on entry and the answer on return (empty for Esc).
// With LeaveOpen it returns at once, the box left open. Returns the input
// width actually used.
int MessageBox(ScreenContext& p, std::string_view message, std::string& answer, int width, BoxMode mode,
               BoxKeys keys = BoxKeys::Typed);

}  // namespace vora
