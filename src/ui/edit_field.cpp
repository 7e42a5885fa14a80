#include "ui/edit_field.h"

#include <algorithm>

#include "ui/modal.h"
#include "ui/screen_context.h"

namespace vora {
namespace {

void Beep(ScreenContext& p) { p.console->Bell(); }

// The marks beside a field whose text goes on beyond its left or right end.
constexpr uint8_t kMoreLeft = 0x11, kMoreRight = 0x10;

// Removes the character at `at`; the rest moves left and a pad enters at the end.
void RemoveAt(std::string& buffer, int at) {
    buffer.erase(static_cast<size_t>(at), 1);
    buffer.push_back(kPadChar);
}

// Index just after the last character that is not a pad (0 when all are pads).
int TextEnd(const std::string& buffer) {
    size_t last = buffer.find_last_not_of(kPadChar);
    return last == std::string::npos ? 0 : static_cast<int>(last) + 1;
}

}  // namespace

char ToCapital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string ToCapitals(std::string text) {
    for (char& c : text) c = ToCapital(c);
    return text;
}

LineEditor::LineEditor(int relRow, int relCol, const std::string& value, int width, uint8_t editAttr,
                       uint8_t doneAttr, Letters letters)
    : relRow_(relRow), relCol_(relCol), width_(std::max(width, 0)), editAttr_(editAttr), doneAttr_(doneAttr),
      letters_(letters), buffer_(value.substr(std::min(value.find_first_not_of(' '), value.size()))) {}

void LineEditor::ShowModeCursor(ScreenContext& p) {
    SetCursorShape(p, insert_ ? CursorShape::HalfBlock : CursorShape::Underline);
    ShowCursor(p, true);
}

void LineEditor::ToggleInsert(ScreenContext& p) {
    insert_ = !insert_;
    ShowModeCursor(p);
}

void LineEditor::PutCell(ScreenContext& p, int c, const platform::Cell& cell) {
    if (c >= 1 && c <= platform::kScreenCols)
        PutText(p, row_, c, std::string(1, static_cast<char>(cell.ch)), cell.attr);
}

void LineEditor::Draw(ScreenContext& p, uint8_t attr) {
    PutText(p, row_, col_, (buffer_ + kPadChar).substr(static_cast<size_t>(first_), static_cast<size_t>(width_)), attr);
    if (!scrolls_) return;
    PutCell(p, col_ - 1, first_ > 0 ? platform::Cell{kMoreLeft, beforeField_.attr} : beforeField_);
    const bool moreRight = TextEnd(buffer_) > first_ + width_;
    PutCell(p, col_ + width_, moreRight ? platform::Cell{kMoreRight, afterField_.attr} : afterField_);
}

std::optional<EditResult> LineEditor::Start(ScreenContext& p) {
    const Window& w = TopWindow(p);
    row_ = w.row + relRow_;
    col_ = w.col + relCol_;
    attrBefore_ = CellAt(p, row_, col_).attr;
    // A value longer than the field is never cut into another one: the
    // buffer holds it whole, with room to type as much again, and the field
    // shows the part around the cursor, marked at its ends where more text
    // lies beyond them.
    scrolls_ = static_cast<int>(buffer_.size()) > width_ && width_ > 0;
    room_ = scrolls_ ? static_cast<int>(buffer_.size()) + width_ : width_;
    buffer_.resize(static_cast<size_t>(room_), kPadChar);
    beforeField_ = CellAt(p, row_, col_ - 1);
    afterField_ = CellAt(p, row_, col_ + width_);
    ShowModeCursor(p);
    Draw(p, editAttr_);
    return std::nullopt;
}

void LineEditor::Show(ScreenContext& p) {
    if (pos_ < 0 || pos_ > room_) {
        pos_ = std::clamp(pos_, 0, room_);
        Beep(p);
    }
    if (scrolls_) {
        const int shown = std::clamp(std::clamp(first_, pos_ - width_ + 1, pos_), 0, room_ + 1 - width_);
        if (shown != first_) {
            first_ = shown;
            Draw(p, editAttr_);
        }
    }
    MoveCursor(p, row_, col_ + pos_ - first_);
}

std::optional<EditResult> LineEditor::OnKey(ScreenContext& p, platform::KeyPair k) {
    const bool symbol = k.symbol != 0;  // typed text, whatever control key shares its code

    if (k.first == 0 && !symbol) {
        firstKeyDone_ = true;
        switch (k.second) {
            case key::Left: --pos_; break;
            case key::Right: ++pos_; break;
            case key::Ins: ToggleInsert(p); break;
            case key::Del:
                if (pos_ < room_) RemoveAt(buffer_, pos_);
                Draw(p, editAttr_);
                break;
            case key::CtrlLeft:
                if (pos_ == 0) Beep(p);
                pos_ = 0;
                break;
            case key::CtrlRight:
                pos_ = TextEnd(buffer_);
                if (pos_ == 0) Beep(p);
                break;
            default: return EditResult::EndedBy(k.second);
        }
        return std::nullopt;
    }

    char c = static_cast<char>(symbol ? k.symbol : k.first);
    if (letters_ == Letters::Capitals) c = ToCapital(c);
    switch (symbol ? 0 : k.first) {
        case key::Esc:
            buffer_.assign(static_cast<size_t>(room_), kPadChar);
            return EditResult::Cancelled();
        case key::Backspace:
            firstKeyDone_ = true;
            if (pos_ > 0) {
                RemoveAt(buffer_, pos_ - 1);
                Draw(p, editAttr_);
                --pos_;
            } else {
                Beep(p);
            }
            return std::nullopt;
        case key::Enter: return EditResult::Accepted();
        default: break;
    }

    // A typed character.
    if (!insert_) {
        if (pos_ == 0 && !firstKeyDone_) buffer_.assign(static_cast<size_t>(room_), kPadChar);
        if (static_cast<unsigned char>(c) < 32 && !symbol) {
            Beep(p);  // a control key with no work here
        } else {
            if (pos_ < room_) buffer_[static_cast<size_t>(pos_)] = c;
            ++pos_;
        }
    } else {
        if (pos_ < room_) {
            buffer_.insert(static_cast<size_t>(pos_), 1, c);
            buffer_.resize(static_cast<size_t>(room_));
        }
        ++pos_;
    }
    firstKeyDone_ = true;
    Draw(p, editAttr_);
    if (pos_ > room_) {
        pos_ = room_;
        Beep(p);
    }
    return std::nullopt;
}

void LineEditor::Finish(ScreenContext& p) {
    MoveCursor(p, row_, col_);
    SetTextAttr(p, doneAttr_);
    int end = TextEnd(buffer_);
    std::replace(buffer_.begin(), buffer_.begin() + end, kPadChar, ' ');
    size_t lead = std::min(buffer_.find_first_not_of(' '), buffer_.size());
    buffer_.erase(0, lead);
    buffer_.resize(static_cast<size_t>(room_), kPadChar);
    first_ = 0;
    Draw(p, doneAttr_);
    if (scrolls_) {
        PutCell(p, col_ - 1, beforeField_);
        PutCell(p, col_ + width_, afterField_);
    }
    if (insert_) ToggleInsert(p);
    ShowCursor(p, false);
    SetTextAttr(p, attrBefore_);
}

std::string LineEditor::value() const { return buffer_.substr(0, std::min(buffer_.find(kPadChar), buffer_.size())); }

EditResult EditField(ScreenContext& p, int relRow, int relCol, std::string& value, int width, uint8_t editAttr,
                     uint8_t doneAttr, Letters letters) {
    LineEditor editor(relRow, relCol, value, width, editAttr, doneAttr, letters);
    const EditResult result = RunModal(p, editor);
    editor.Finish(p);
    value = editor.value();
    return result;
}

}  // namespace vora
