/*
 * The box is a three-row window centred on row 10, and Start picks one of three forms from the
 * width asked for. With a width of 1 or more, Start creates Editor_ and OnKey hands it each key;
 * with 0, OnKey builds the answer straight from one key. MessageBox runs the widget through
 * RunModal and closes the window afterwards.
 */
#include "ui/message_box.h"

#include <algorithm>

#include "ui/modal.h"
#include "ui/screen_context.h"

namespace vora {

MessageBoxWidget::MessageBoxWidget(std::string_view message, std::string answer, int width, BoxMode mode,
                                   BoxKeys keys)
    : Message_(message), Answer_(std::move(answer)), Width_(std::max(width, 0)), Mode_(mode), Keys_(keys) {}

std::optional<std::string> MessageBoxWidget::Start(ScreenContext& p) {
    const int form = std::min(Width_, 2);  // 0 key wait, 1 one-character answer, 2 text prompt
    const int msgLen = static_cast<int>(Message_.size());
    const int inline_ = form < 2 ? msgLen : 0;  // message written inside the box, before the field

    // Centre the box on row 10; narrow the input when it would not fit.
    int boxWidth = Width_ + inline_ + 2;
    // Width 78 with the message on the frame: the box is 80 wide at column 2 and ends 3 too far,
    // so the input becomes 75 and the box 77.
    int boxCol = std::max(40 - boxWidth / 2, 2);
    if (boxWidth + boxCol > 79) {
        Width_ = std::max(Width_ - (boxWidth + boxCol - 79), form);
        boxWidth = Width_ + inline_ + 2;
    }
    // Only a message on the frame can be longer than the box. WinTitle starts it two columns in,
    // so 3 extra columns let it end just before the right corner.
    if (msgLen > boxWidth) boxWidth = msgLen + 3;
    while (boxWidth + boxCol > 80 && boxCol > 2) --boxCol;

    const uint8_t text = p.Settings.TextAttr;
    OpenWindow(p, 10, boxCol, 3, boxWidth, text, text, 1, text, 0, 0);
    if (form == 2)
        WinTitle(p, 1, text, Message_);
    else
        WinPut(p, 1, 1, Message_);
    ShowCursor(p, false);
    // Returning before Editor_ exists hands back the preset unchanged.
    if (Mode_ == BoxMode::LeaveOpen) return Answer_;

    if (form >= 1) {
        Editor_.emplace(1, inline_ + 1, Answer_, Width_, p.Settings.DataAttr, text,
                        Mode_ == BoxMode::Capitals ? Letters::Capitals : Letters::AsTyped);
        Editor_->Start(p);  // the editor never ends before a key
    }
    return std::nullopt;
}

void MessageBoxWidget::Show(ScreenContext& p) {
    if (Editor_) Editor_->Show(p);
}

std::optional<std::string> MessageBoxWidget::OnKey(ScreenContext& p, platform::KeyPair k) {
    if (Editor_) {
        // Enter, Esc and extended keys all end the prompt; the key is not passed on.
        if (!Editor_->OnKey(p, k)) return std::nullopt;
        Editor_->Finish(p);
        Answer_ = Editor_->value();
        return Answer_;
    }
    // Tested before Enter, so for the recorder Enter too gives two codes. The answer is two
    // characters long even when First is 0, as for an extended key.
    if (Keys_ == BoxKeys::Recorder && k.First != key::Esc) {
        Answer_ = {static_cast<char>(k.First), static_cast<char>(k.Second)};
    } else if (k.First != key::Enter) {
        // Enter skips this and keeps the preset; Esc is stored as its own character here.
        Answer_ = std::string(1, static_cast<char>(k.First));
    }
    if (Mode_ == BoxMode::Capitals) Answer_ = ToCapitals(Answer_);
    return Answer_;
}

int MessageBox(ScreenContext& p, std::string_view message, std::string& answer, int width, BoxMode mode,
               BoxKeys keys) {
    MessageBoxWidget box(message, answer, width, mode, keys);
    if (mode == BoxMode::LeaveOpen) {
        box.Start(p);
        return box.width();
    }
    // The box is still open when RunModal returns, so it is closed here; the LeaveOpen path above
    // leaves that to the caller.
    answer = RunModal(p, box, keys == BoxKeys::Recorder ? KeyRoute::Straight : KeyRoute::ThroughMacros);
    CloseWindow(p);
    return box.width();
}

}  // namespace vora
