#include "ui/message_box.h"

#include <algorithm>

#include "ui/modal.h"
#include "ui/screen_context.h"

namespace vora {

MessageBoxWidget::MessageBoxWidget(std::string_view message, std::string answer, int width, BoxMode mode,
                                   BoxKeys keys)
    : message_(message), answer_(std::move(answer)), width_(std::max(width, 0)), mode_(mode), keys_(keys) {}

std::optional<std::string> MessageBoxWidget::Start(ScreenContext& p) {
    const int form = std::min(width_, 2);  // 0 key wait, 1 one-character answer, 2 text prompt
    const int msgLen = static_cast<int>(message_.size());
    const int inline_ = form < 2 ? msgLen : 0;  // message written inside the box, before the field

    // Centre the box on row 10; narrow the input when it would not fit.
    int boxWidth = width_ + inline_ + 2;
    int boxCol = std::max(40 - boxWidth / 2, 2);
    if (boxWidth + boxCol > 79) {
        width_ = std::max(width_ - (boxWidth + boxCol - 79), form);
        boxWidth = width_ + inline_ + 2;
    }
    if (msgLen > boxWidth) boxWidth = msgLen + 3;
    while (boxWidth + boxCol > 80 && boxCol > 2) --boxCol;

    const uint8_t text = p.settings.TextAttr;
    OpenWindow(p, 10, boxCol, 3, boxWidth, text, text, 1, text, 0, 0);
    if (form == 2)
        WinTitle(p, 1, text, message_);
    else
        WinPut(p, 1, 1, message_);
    ShowCursor(p, false);
    if (mode_ == BoxMode::LeaveOpen) return answer_;

    if (form >= 1) {
        editor_.emplace(1, inline_ + 1, answer_, width_, p.settings.DataAttr, text,
                        mode_ == BoxMode::Capitals ? Letters::Capitals : Letters::AsTyped);
        editor_->Start(p);  // the editor never ends before a key
    }
    return std::nullopt;
}

void MessageBoxWidget::Show(ScreenContext& p) {
    if (editor_) editor_->Show(p);
}

std::optional<std::string> MessageBoxWidget::OnKey(ScreenContext& p, platform::KeyPair k) {
    if (editor_) {
        // Enter, Esc and extended keys all end the prompt; the key is not passed on.
        if (!editor_->OnKey(p, k)) return std::nullopt;
        editor_->Finish(p);
        answer_ = editor_->value();
        return answer_;
    }
    if (keys_ == BoxKeys::Recorder && k.first != key::Esc) {
        answer_ = {static_cast<char>(k.first), static_cast<char>(k.second)};
    } else if (k.first != key::Enter) {
        answer_ = std::string(1, static_cast<char>(k.first));
    }
    if (mode_ == BoxMode::Capitals) answer_ = ToCapitals(answer_);
    return answer_;
}

int MessageBox(ScreenContext& p, std::string_view message, std::string& answer, int width, BoxMode mode,
               BoxKeys keys) {
    MessageBoxWidget box(message, answer, width, mode, keys);
    if (mode == BoxMode::LeaveOpen) {
        box.Start(p);
        return box.width();
    }
    answer = RunModal(p, box, keys == BoxKeys::Recorder ? KeyRoute::Straight : KeyRoute::ThroughMacros);
    CloseWindow(p);
    return box.width();
}

}  // namespace vora
