/*
 * Edits one line of text in a screen field. Start fixes the field's position and sizes the buffer,
 * OnKey changes the text or ends the edit, Show brings cursor and scrolling back into range, and
 * Finish tidies both text and screen. While keys are handled the buffer keeps one length, its
 * unused cells filled with pads, so the cursor may stand beyond the text. The result is read only
 * after Finish, because reading stops at the first pad.
 */
#include "ui/edit_field.h"

#include <algorithm>

#include "ui/modal.h"
#include "ui/screen_context.h"

namespace vora {
namespace {

void Beep(ScreenContext& p) { p.Console->Bell(); }

// The marks beside a field whose text goes on beyond its left or right end.
constexpr uint8_t MoreLeft = 0x11, MoreRight = 0x10;

// Removes the character at `at`; the rest moves left and a pad enters at the end.
void RemoveAt(std::string& buffer, int at) {
    buffer.erase(static_cast<size_t>(at), 1);
    // Keeps the buffer at Room_ cells, the length that Draw and the position checks count on.
    buffer.push_back(PadChar);
}

// Index just after the last character that is not a pad (0 when all are pads).
int TextEnd(const std::string& buffer) {
    size_t last = buffer.find_last_not_of(PadChar);
    return last == std::string::npos ? 0 : static_cast<int>(last) + 1;
}

}  // namespace

char ToCapital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string ToCapitals(std::string text) {
    for (char& c : text) c = ToCapital(c);
    return text;
}

// Blanks alone make the search return npos, which std::min turns into the size, so the buffer
// starts empty instead of substr throwing. A negative width becomes 0.
LineEditor::LineEditor(int relRow, int relCol, const std::string& value, int width, uint8_t editAttr,
                       uint8_t doneAttr, Letters letters)
    : RelRow_(relRow), RelCol_(relCol), Width_(std::max(width, 0)), EditAttr_(editAttr), DoneAttr_(doneAttr),
      Letters_(letters), Buffer_(value.substr(std::min(value.find_first_not_of(' '), value.size()))) {}

void LineEditor::ShowModeCursor(ScreenContext& p) {
    SetCursorShape(p, Insert_ ? CursorShape::HalfBlock : CursorShape::Underline);
    ShowCursor(p, true);
}

void LineEditor::ToggleInsert(ScreenContext& p) {
    Insert_ = !Insert_;
    ShowModeCursor(p);
}

void LineEditor::PutCell(ScreenContext& p, int c, const platform::Cell& cell) {
    if (c >= 1 && c <= platform::ScreenCols)
        PutText(p, Row_, c, std::string(1, static_cast<char>(cell.Ch)), cell.Attr);
}

void LineEditor::Draw(ScreenContext& p, uint8_t attr) {
    // The extra pad stands for the cursor place after the last cell: First_ may reach Room_ + 1 -
    // Width_, and the field is still drawn at full width.
    PutText(p, Row_, Col_, (Buffer_ + PadChar).substr(static_cast<size_t>(First_), static_cast<size_t>(Width_)), attr);
    if (!Scrolls_) return;
    PutCell(p, Col_ - 1, First_ > 0 ? platform::Cell{MoreLeft, BeforeField_.Attr} : BeforeField_);
    const bool moreRight = TextEnd(Buffer_) > First_ + Width_;
    PutCell(p, Col_ + Width_, moreRight ? platform::Cell{MoreRight, AfterField_.Attr} : AfterField_);
}

std::optional<EditResult> LineEditor::Start(ScreenContext& p) {
    const Window& w = TopWindow(p);
    Row_ = w.Row + RelRow_;
    Col_ = w.Col + RelCol_;
    AttrBefore_ = CellAt(p, Row_, Col_).Attr;
    // A value longer than the field is never cut into another one: the
    // buffer holds it whole, with room to type as much again, and the field
    // shows the part around the cursor, marked at its ends where more text
    // lies beyond them.
    Scrolls_ = static_cast<int>(Buffer_.size()) > Width_ && Width_ > 0;
    // A 20 character value in a field of 8 cells gets Room_ 28 and scrolls; one of 5 characters
    // gets Room_ 8 and does not.
    Room_ = Scrolls_ ? static_cast<int>(Buffer_.size()) + Width_ : Width_;
    Buffer_.resize(static_cast<size_t>(Room_), PadChar);
    // These cells must be read before Draw, which may put the marks over them; Finish puts them
    // back.
    BeforeField_ = CellAt(p, Row_, Col_ - 1);
    AfterField_ = CellAt(p, Row_, Col_ + Width_);
    ShowModeCursor(p);
    Draw(p, EditAttr_);
    return std::nullopt;
}

void LineEditor::Show(ScreenContext& p) {
    // OnKey may leave Pos_ one step outside the text, as Left does at 0; it is pulled back here
    // with a beep. Room_ itself is allowed, the place after the last cell.
    if (Pos_ < 0 || Pos_ > Room_) {
        Pos_ = std::clamp(Pos_, 0, Room_);
        Beep(p);
    }
    if (Scrolls_) {
        // The inner clamp moves First_ just far enough to keep the cursor in the field. With
        // Width_ 8 and Room_ 28, Pos_ 20 moves First_ from 0 to 13, and Pos_ 28 moves it to 21,
        // the outer limit.
        const int shown = std::clamp(std::clamp(First_, Pos_ - Width_ + 1, Pos_), 0, Room_ + 1 - Width_);
        if (shown != First_) {
            First_ = shown;
            Draw(p, EditAttr_);
        }
    }
    MoveCursor(p, Row_, Col_ + Pos_ - First_);
}

std::optional<EditResult> LineEditor::OnKey(ScreenContext& p, platform::KeyPair k) {
    const bool symbol = k.Symbol != 0;  // typed text, whatever control key shares its code

    if (k.First == 0 && !symbol) {
        FirstKeyDone_ = true;
        switch (k.Second) {
            case key::Left: --Pos_; break;
            case key::Right: ++Pos_; break;
            case key::Ins: ToggleInsert(p); break;
            case key::Del:
                if (Pos_ < Room_) RemoveAt(Buffer_, Pos_);
                Draw(p, EditAttr_);
                break;
            case key::CtrlLeft:
                if (Pos_ == 0) Beep(p);
                Pos_ = 0;
                break;
            case key::CtrlRight:
                Pos_ = TextEnd(Buffer_);
                if (Pos_ == 0) Beep(p);
                break;
            default: return EditResult::EndedBy(k.Second);
        }
        return std::nullopt;
    }

    char c = static_cast<char>(symbol ? k.Symbol : k.First);
    if (Letters_ == Letters::Capitals) c = ToCapital(c);
    // Typed text is switched on as 0, so a symbol sharing its code with Esc, Backspace or Enter is
    // entered as a character.
    switch (symbol ? 0 : k.First) {
        case key::Esc:
            Buffer_.assign(static_cast<size_t>(Room_), PadChar);
            return EditResult::Cancelled();
        case key::Backspace:
            FirstKeyDone_ = true;
            if (Pos_ > 0) {
                RemoveAt(Buffer_, Pos_ - 1);
                Draw(p, EditAttr_);
                --Pos_;
            } else {
                Beep(p);
            }
            return std::nullopt;
        case key::Enter: return EditResult::Accepted();
        default: break;
    }

    // A typed character.
    if (!Insert_) {
        // Typing at once replaces the old value; after a cursor or editing key FirstKeyDone_ is
        // set and the value is kept.
        if (Pos_ == 0 && !FirstKeyDone_) Buffer_.assign(static_cast<size_t>(Room_), PadChar);
        if (static_cast<unsigned char>(c) < 32 && !symbol) {
            Beep(p);  // a control key with no work here
        } else {
            // In a full field nothing is stored, but Pos_ still steps to Room_ + 1, which the
            // check below turns into a beep.
            if (Pos_ < Room_) Buffer_[static_cast<size_t>(Pos_)] = c;
            ++Pos_;
        }
    } else {
        if (Pos_ < Room_) {
            Buffer_.insert(static_cast<size_t>(Pos_), 1, c);
            // Cuts off the cell pushed past the end, so inserting into a full buffer loses its
            // last character.
            Buffer_.resize(static_cast<size_t>(Room_));
        }
        ++Pos_;
    }
    FirstKeyDone_ = true;
    Draw(p, EditAttr_);
    if (Pos_ > Room_) {
        Pos_ = Room_;
        Beep(p);
    }
    return std::nullopt;
}

void LineEditor::Finish(ScreenContext& p) {
    MoveCursor(p, Row_, Col_);
    SetTextAttr(p, DoneAttr_);
    int end = TextEnd(Buffer_);
    // Cells skipped with the cursor are still pads, and value would stop at them: "AB", two
    // skipped cells and "C" become "AB  C". After Esc the end is 0 and the buffer stays all pads.
    std::replace(Buffer_.begin(), Buffer_.begin() + end, PadChar, ' ');
    size_t lead = std::min(Buffer_.find_first_not_of(' '), Buffer_.size());
    Buffer_.erase(0, lead);
    Buffer_.resize(static_cast<size_t>(Room_), PadChar);
    First_ = 0;
    Draw(p, DoneAttr_);
    if (Scrolls_) {
        // Draw has just marked the right end again if the text is longer than the field, so the
        // saved cells go back after it.
        PutCell(p, Col_ - 1, BeforeField_);
        PutCell(p, Col_ + Width_, AfterField_);
    }
    // ToggleInsert also shows the cursor, so hiding it has to come afterwards.
    if (Insert_) ToggleInsert(p);
    ShowCursor(p, false);
    SetTextAttr(p, AttrBefore_);
}

std::string LineEditor::value() const { return Buffer_.substr(0, std::min(Buffer_.find(PadChar), Buffer_.size())); }

EditResult EditField(ScreenContext& p, int relRow, int relCol, std::string& value, int width, uint8_t editAttr,
                     uint8_t doneAttr, Letters letters) {
    LineEditor editor(relRow, relCol, value, width, editAttr, doneAttr, letters);
    const EditResult result = RunModal(p, editor);
    editor.Finish(p);
    value = editor.value();
    return result;
}

}  // namespace vora
