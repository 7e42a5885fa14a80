#include "ui/message_box.h"

#include <algorithm>

#include "ui/edit_field.h"
#include "ui/screen_context.h"

namespace vora {

int MessageBox(ScreenContext& p, std::string_view message, std::string& answer, int width, BoxMode mode) {
    width = std::max(width, 0);
    const int form = std::min(width, 2);  // 0 key wait, 1 one-character answer, 2 text prompt
    const int msgLen = static_cast<int>(message.size());
    const int inline_ = form < 2 ? msgLen : 0;  // message written inside the box, before the field

    // Centre the box on row 10; narrow the input when it would not fit.
    int boxWidth = width + inline_ + 2;
    int boxCol = std::max(40 - boxWidth / 2, 2);
    if (boxWidth + boxCol > 79) {
        width = std::max(width - (boxWidth + boxCol - 79), form);
        boxWidth = width + inline_ + 2;
    }
    if (msgLen > boxWidth) boxWidth = msgLen + 3;
    while (boxWidth + boxCol > 80 && boxCol > 2) --boxCol;

    const uint8_t text = p.settings.TextAttr;
    OpenWindow(p, 10, boxCol, 3, boxWidth, text, text, 1, text, 0, 0);
    if (form == 2)
        WinTitle(p, 1, text, message);
    else
        WinPut(p, 1, 1, message);
    ShowCursor(p, false);
    if (mode == BoxMode::LeaveOpen) return width;

    if (form >= 1) {
        EditField(p, 1, inline_ + 1, answer, width, p.settings.DataAttr, text,
                  mode == BoxMode::Capitals ? Letters::Capitals : Letters::AsTyped);
    } else {
        KeyPair k = GetKey(p);
        if (p.keys.MacroKeyPrompt && k.first != key::Esc) {
            answer = {static_cast<char>(k.first), static_cast<char>(k.second)};
        } else if (k.first != key::Enter) {
            answer = std::string(1, static_cast<char>(k.first));
        }
        if (mode == BoxMode::Capitals) answer = ToCapitals(answer);
    }
    CloseWindow(p);
    return width;
}

}  // namespace vora
