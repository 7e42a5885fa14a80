/*
 * Edits the current field's value in place and redraws the part that changed. EditFieldKey sends
 * control keys to their commands and other characters to TypeCharacter. The edits keep the value
 * at its length, filled with blanks, so that drawing it also wipes old characters. CursorOffset
 * runs from 0 to the width, and at the width the cursor stands after the last character. Each
 * change clears RecordClean, which makes AskSaveBeforeLeaving ask about saving.
 */
#include "record_view/field_editor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "calc/number_text.h"
#include "datafile/record_file.h"
#include "dates/dates.h"
#include "program/program.h"
#include "record_view/field_entry.h"

namespace vora {
namespace {

constexpr uint8_t CtrlD = 4, CtrlN = 14, CtrlT = 20, CtrlY = 25;

std::string& Value(Program& p) { return p.Fields.At(p.Entry.CurrentField).Value; }
int Width(const Program& p) { return p.Fields.At(p.Entry.CurrentField).Width; }

// Pads with blanks or cuts on the right, to exactly `width` characters.
std::string Fit(std::string text, int width) {
    text.resize(static_cast<size_t>(width), ' ');
    return text;
}

// Redraws the value from offset `from` to its end in the data colours.
void DrawValueFrom(Program& p, int from) {
    const int f = p.Entry.CurrentField;
    int row = p.Fields.At(f).Row;
    int col = p.Fields.At(f).Column + from;
    // Values run on past column 80: a field at row 5, column 75, drawn from offset 10, starts at
    // column 85, which is row 6, column 5.
    while (col > 80) {
        col -= 80;
        ++row;
    }
    PutText(p, row, col, std::string_view(Value(p)).substr(static_cast<size_t>(from)), p.Settings.DataAttr);
}

void Changed(Program& p) { p.Records.RecordClean = false; }

// The field filled by a command: redrawn whole, the cursor after its end.
void Filled(Program& p, std::string value) {
    Value(p) = Fit(std::move(value), Width(p));
    DrawValueFrom(p, 0);
    p.Entry.CursorOffset = Width(p);
    p.Entry.InsertMode = false;
    SetCursorShape(p, CursorShape::Underline);
    Changed(p);
    PlaceFieldCursor(p);
}

void TypeCharacter(Program& p, uint8_t ch) {
    EntryState& e = p.Entry;
    const int w = Width(p);
    if (e.CursorOffset >= w) {
        p.Console->Bell();
        return;
    }
    Changed(p);
    std::string& v = Value(p);
    const auto at = static_cast<size_t>(e.CursorOffset);
    if (!e.InsertMode) {
        v[at] = static_cast<char>(ch);
        DrawValueFrom(p, e.CursorOffset);
        ++e.CursorOffset;
    } else {
        // The rest moves right and the last character drops off: X typed at offset 1 of ABCD gives
        // AXBC.
        v.insert(at, 1, static_cast<char>(ch));
        v.pop_back();
        DrawValueFrom(p, e.CursorOffset);
        SetCursorShape(p, CursorShape::HalfBlock);
        // Past the last place there is nothing left to push, so insert mode ends.
        if (++e.CursorOffset >= w) {
            e.InsertMode = false;
            SetCursorShape(p, CursorShape::Block);
        }
    }
    // Typing over a calculated value suspends its calculation.
    if (e.FieldModeText == "Calculate on ") {
        // The test needs the trailing blank that EnterField writes. The new text no longer
        // matches, so this happens once per entry.
        e.FieldModeText = "Calculate off";
        p.Fields.At(e.CurrentField).CalcOff = 1;
    }
    PlaceFieldCursor(p);
}

void Backspace(Program& p) {
    EntryState& e = p.Entry;
    // Below 0 the cursor was already at the start: the offset goes back to 0 and the value stays
    // unchanged.
    if (--e.CursorOffset < 0) {
        e.CursorOffset = 0;
        PlaceFieldCursor(p);
        DrawPromptAndStatus(p);
        return;
    }
    // Blanks the character without closing the gap, unlike Del: ABCD with the cursor on D becomes
    // AB D.
    Value(p)[static_cast<size_t>(e.CursorOffset)] = ' ';
    DrawValueFrom(p, e.CursorOffset);
    Changed(p);
    PlaceFieldCursor(p);
}

void ClearField(Program& p) {
    Value(p) = std::string(static_cast<size_t>(Width(p)), ' ');
    DrawValueFrom(p, 0);
    p.Entry.CursorOffset = 0;
    Changed(p);
    PlaceFieldCursor(p);
}

void InsertTime(Program& p) {
    platform::DateTime now = p.Clock.Now();
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.Hour % 100, now.Minute % 100, now.Second % 100);
    // A field narrower than 8 keeps the left part: 14:05:09 in a width of 5 becomes 14:05.
    Filled(p, text);
}

void InsertDate(Program& p) {
    const int w = Width(p);
    std::string date = TodayForWidth(p, w);
    const int len = static_cast<int>(date.size());
    const std::string& old = Value(p);
    std::string value;
    if (len >= w) {
        // A form that starts with the year keeps its end, the rest their start.
        bool yearFirst = !p.Settings.DateForm.empty() && p.Settings.DateForm[0] == 'Y';
        // With the year first, 1990/12/31 in a field of 8 would become 90/12/31.
        value = yearFirst ? date.substr(static_cast<size_t>(len - w)) : date.substr(0, static_cast<size_t>(w));
    } else if (p.Entry.InsertMode) {
        // In insert mode the old value moves right behind the date and loses its end; otherwise
        // the date replaces its first characters. Either way the date goes to the start of the
        // field, wherever the cursor is.
        value = date + old.substr(0, static_cast<size_t>(w - len));
    } else {
        value = date + old.substr(static_cast<size_t>(len));
    }
    Filled(p, value);
}

// The value of this field in the record before, plus 1.
void IncrementFromPrevious(Program& p) {
    const int current = p.Records.CurrentRecord;
    if (current <= 1) return;
    std::string previous = GetRecord(p, current - 1);
    size_t start = 0;
    // The record string holds the values end to end, so widths 10 and 5 before it put field 3 at
    // offset 15.
    for (int i = 1; i < p.Entry.CurrentField; ++i) start += static_cast<size_t>(p.Fields.At(i).Width);
    std::string text = start < previous.size() ? previous.substr(start, static_cast<size_t>(Width(p))) : "";
    double n = std::nearbyint(static_cast<double>(ReadLeadingNumber(text)));
    // Keeps the conversion to long long in range, however many digits the field holds.
    n = std::clamp(n, -1e15, 1e15) + 1;
    const long long whole = static_cast<long long>(n);
    // A blank takes the place of the sign from zero up: 41 in the record before gives a blank and
    // 42.
    Filled(p, (whole >= 0 ? " " : "") + std::to_string(whole));
}

}  // namespace

void DeleteUnderCursor(Program& p) {
    EntryState& e = p.Entry;
    if (e.CursorOffset >= Width(p)) return;
    std::string& v = Value(p);
    v.erase(static_cast<size_t>(e.CursorOffset), 1);
    // Keeps the value at the field's width and wipes the last character on the screen.
    v.push_back(' ');
    DrawValueFrom(p, e.CursorOffset);
    Changed(p);
    PlaceFieldCursor(p);
}

// Goes past EditFieldKey's switch, so that codes which are commands there, such as Ctrl-D, are
// stored as text.
void TypeIntoField(Program& p, uint8_t ch) { TypeCharacter(p, ch); }

bool EditFieldKey(Program& p, uint8_t ch) {
    switch (ch) {
        case key::Backspace: Backspace(p); return true;
        case CtrlY: ClearField(p); return true;
        case CtrlT: InsertTime(p); return true;
        case CtrlD: InsertDate(p); return true;
        case CtrlN: IncrementFromPrevious(p); return true;
        default: break;
    }
    // Control codes without a command go back to the caller; codes from 128 up are typed as
    // characters.
    if (ch < 32) return false;
    TypeCharacter(p, ch);
    return true;
}

}  // namespace vora
