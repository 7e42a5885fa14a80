#include "ui/edit_field.h"

#include <algorithm>

#include "ui/screen_context.h"

namespace vora {
namespace {

void Beep(ScreenContext& p) { p.console->Bell(); }

// The marks beside a field whose text goes on beyond its left or right end.
constexpr uint8_t kMoreLeft = 0x11, kMoreRight = 0x10;

void ShowModeCursor(ScreenContext& p) {
    SetCursorShape(p, p.ui.LineInsertMode ? CursorShape::HalfBlock : CursorShape::Underline);
    ShowCursor(p, true);
}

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

void ToggleInsert(ScreenContext& p) {
    p.ui.LineInsertMode = !p.ui.LineInsertMode;
    ShowModeCursor(p);
}

EditResult EditField(ScreenContext& p, int relRow, int relCol, std::string& value, int width, uint8_t editAttr,
                     uint8_t doneAttr, Letters letters) {
    width = std::max(width, 0);
    const Window& w = TopWindow(p);
    const int row = w.row + relRow, col = w.col + relCol;
    const uint8_t attrBefore = CellAt(p, row, col).attr;

    std::string buffer = value.substr(std::min(value.find_first_not_of(' '), value.size()));
    // A value longer than the field is never cut into another one: the
    // buffer holds it whole, with room to type as much again, and the field
    // shows the part around the cursor, marked at its ends where more text
    // lies beyond them.
    const bool scrolls = static_cast<int>(buffer.size()) > width && width > 0;
    const int room = scrolls ? static_cast<int>(buffer.size()) + width : width;
    buffer.resize(static_cast<size_t>(room), kPadChar);
    int first = 0;  // the first buffer cell the field shows
    const platform::Cell beforeField = CellAt(p, row, col - 1), afterField = CellAt(p, row, col + width);
    auto putCell = [&](int c, const platform::Cell& cell) {
        if (c >= 1 && c <= platform::kScreenCols) PutText(p, row, c, std::string(1, static_cast<char>(cell.ch)), cell.attr);
    };
    auto draw = [&](uint8_t attr) {
        PutText(p, row, col, (buffer + kPadChar).substr(static_cast<size_t>(first), static_cast<size_t>(width)), attr);
        if (!scrolls) return;
        putCell(col - 1, first > 0 ? platform::Cell{kMoreLeft, beforeField.attr} : beforeField);
        putCell(col + width, TextEnd(buffer) > first + width ? platform::Cell{kMoreRight, afterField.attr} : afterField);
    };

    ShowModeCursor(p);
    draw(editAttr);
    int pos = 0;
    bool firstKeyDone = false;
    EditResult result;

    for (bool editing = true; editing;) {
        if (pos < 0 || pos > room) {
            pos = std::clamp(pos, 0, room);
            Beep(p);
        }
        if (scrolls) {
            const int shown = std::clamp(std::clamp(first, pos - width + 1, pos), 0, room + 1 - width);
            if (shown != first) {
                first = shown;
                draw(editAttr);
            }
        }
        MoveCursor(p, row, col + pos - first);
        KeyPair k = GetKey(p);
        const bool symbol = k.symbol != 0;  // typed text, whatever control key shares its code

        if (k.first == 0 && !symbol) {
            firstKeyDone = true;
            switch (k.second) {
                case key::Left: --pos; break;
                case key::Right: ++pos; break;
                case key::Ins: ToggleInsert(p); break;
                case key::Del:
                    if (pos < room) RemoveAt(buffer, pos);
                    draw(editAttr);
                    break;
                case key::CtrlLeft:
                    if (pos == 0) Beep(p);
                    pos = 0;
                    break;
                case key::CtrlRight:
                    pos = TextEnd(buffer);
                    if (pos == 0) Beep(p);
                    break;
                default:
                    result = EditResult::EndedBy(k.second);
                    editing = false;
                    break;
            }
            continue;
        }

        char c = static_cast<char>(symbol ? k.symbol : k.first);
        if (letters == Letters::Capitals) c = ToCapital(c);
        switch (symbol ? 0 : k.first) {
            case key::Esc:
                buffer.assign(static_cast<size_t>(room), kPadChar);
                result = EditResult::Cancelled();
                editing = false;
                continue;
            case key::Backspace:
                firstKeyDone = true;
                if (pos > 0) {
                    RemoveAt(buffer, pos - 1);
                    draw(editAttr);
                    --pos;
                } else {
                    Beep(p);
                }
                continue;
            case key::Enter:
                result = EditResult::Accepted();
                editing = false;
                continue;
            default: break;
        }

        // A typed character.
        if (!p.ui.LineInsertMode) {
            if (pos == 0 && !firstKeyDone) buffer.assign(static_cast<size_t>(room), kPadChar);
            if (static_cast<unsigned char>(c) < 32 && !symbol) {
                Beep(p);  // a control key with no work here
            } else {
                if (pos < room) buffer[static_cast<size_t>(pos)] = c;
                ++pos;
            }
        } else {
            if (pos < room) {
                buffer.insert(static_cast<size_t>(pos), 1, c);
                buffer.resize(static_cast<size_t>(room));
            }
            ++pos;
        }
        firstKeyDone = true;
        draw(editAttr);
        if (pos > room) {
            pos = room;
            Beep(p);
        }
    }

    // Clean-up: gaps left inside the text become blanks, leading blanks go.
    MoveCursor(p, row, col);
    SetTextAttr(p, doneAttr);
    int end = TextEnd(buffer);
    std::replace(buffer.begin(), buffer.begin() + end, kPadChar, ' ');
    size_t lead = std::min(buffer.find_first_not_of(' '), buffer.size());
    buffer.erase(0, lead);
    buffer.resize(static_cast<size_t>(room), kPadChar);
    first = 0;
    draw(doneAttr);
    if (scrolls) {
        putCell(col - 1, beforeField);
        putCell(col + width, afterField);
    }
    if (p.ui.LineInsertMode) ToggleInsert(p);
    ShowCursor(p, false);
    SetTextAttr(p, attrBefore);

    value = buffer.substr(0, std::min(buffer.find(kPadChar), buffer.size()));
    return result;
}

}  // namespace vora
