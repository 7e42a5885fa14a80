/*
 * Delivers one key at a time from three sources, tried in this order: a key handed on by the
 * program, the macro being played, then the keyboard or mouse. Notes left in p.Keys are shown only
 * while the third source is waited for, and what they covered is put back before the key is
 * returned. Handed-on and typed keys then pass through the macro hooks, which may refuse them or
 * start playback; played keys are not passed to them again. While waiting, the loop also polls the
 * mouse, redraws the clock and flushes the screen.
 */
#include "ui/keys.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "ui/screen_context.h"

namespace vora {
namespace {

// The pointer is put here before each wait, and its distance from this cell is what MouseKey reads
// as an arrow key.
constexpr int MouseRefRow = 10;  // 0-based cell of the mouse reference point
constexpr int MouseRefCol = 40;

void ShowStatus(ScreenContext& p) {
    const bool recording = p.Keys.Macros.Recording && p.Keys.Macros.Recording();
    std::string text = recording ? "  Recording macro    " : ClockText(p);
    PutText(p, 25, 30, text, p.Settings.TextAttr);
}

// The cells a status note covers, to be put back when the next key comes.
std::vector<platform::Cell> ShowStatusNote(ScreenContext& p) {
    std::vector<platform::Cell> under;
    if (p.Keys.StatusNote.empty()) return under;
    // From column 26 to column 80 there is room for 80 - 26 + 1 = 55 characters; the rest of a
    // longer note is cut off.
    const std::string text = p.Keys.StatusNote.substr(0, 80 - StatusNoteColumn + 1);
    p.Keys.StatusNote.clear();
    // The cells must be saved before PutText overwrites them.
    for (int i = 0; i < static_cast<int>(text.size()); ++i) under.push_back(CellAt(p, 24, StatusNoteColumn + i));
    PutText(p, 24, StatusNoteColumn, text, p.Settings.HighlightAttr);
    return under;
}

void RestoreCells(ScreenContext& p, int row, int col, const std::vector<platform::Cell>& cells) {
    // Cell by cell, because each may have its own attribute. With no note shown the list is empty
    // and nothing is drawn.
    for (size_t i = 0; i < cells.size(); ++i)
        PutText(p, row, col + static_cast<int>(i), std::string(1, static_cast<char>(cells[i].Ch)), cells[i].Attr);
}

// Turns a mouse report into a key, or nothing.
std::optional<KeyPair> MouseKey(ScreenContext& p, const platform::MouseReport& m) {
    KeyPair key{};
    bool any = false;
    if (m.Buttons == 1) {
        key = {key::Enter, 0};
        any = true;
    } else if (m.Buttons == 2) {
        key = {key::Esc, 0};
        any = true;
    } else if (m.Buttons == 3) {
        key = {0, key::F10};
        any = true;
    }
    uint8_t move = 0;
    // One row either way is tolerated: row 12 is Down, 11 is nothing. Columns use the threshold,
    // so with 1, column 42 is Right and 41 is nothing. Vertical movement is tested first and wins
    // over a sideways one.
    if (m.Row > MouseRefRow + 1) {
        move = key::Down;
    } else if (m.Row < MouseRefRow - 1) {
        move = key::Up;
    } else if (m.Col > MouseRefCol + p.Keys.MouseXThreshold) {
        move = key::Right;
    } else if (m.Col < MouseRefCol - p.Keys.MouseXThreshold) {
        move = key::Left;
    }
    if (move) {
        key.Second = move;
        any = true;
    }
    if (!any) return std::nullopt;
    return key;
}

std::optional<KeyPair> TakeMacroKey(ScreenContext& p) {
    return p.Keys.Macros.TakeKey ? p.Keys.Macros.TakeKey() : std::nullopt;
}

// Without a hook a key counts as accepted; otherwise GetKey would go on reading forever.
bool HandKeyToMacros(ScreenContext& p, KeyPair key) { return !p.Keys.Macros.HandKey || p.Keys.Macros.HandKey(key); }

// Waits for a key from the keyboard or the mouse, showing the status line.
KeyPair ReadKeyboard(ScreenContext& p) {
    KeyPair key{};
    // The clock is redrawn whenever the second has changed: compared for
    // difference, not order, so that it goes on past midnight.
    long shown = p.Clock.Timer();
    if (p.Keys.MouseOn) p.Console->PlaceMouse(MouseRefRow, MouseRefCol);
    for (;;) {
        if (p.Keys.MouseOn) {
            if (auto m = MouseKey(p, p.Console->ReadMouse())) {
                key = *m;
                // A button still held down would be reported again by the next read, so there is a
                // pause to let it go.
                if (key.First == key::Enter || key.First == key::Esc) p.Clock.Sleep(300);
                return key;
            }
        }
        if (const long now = p.Clock.Timer(); now != shown) {
            ShowStatus(p);
            shown = now;
        }
        FlushScreen(p, true);
        // The wait is shorter with the mouse on, because the mouse is only polled between two
        // waits.
        if (auto k = p.Console->ReadKey(p.Keys.MouseOn ? 50 : 250)) {
            key = *k;
            // This key switches the mouse on or off, on only if one is present, and is still
            // returned to the caller. The next ReadKeyboard then places the pointer.
            if (key.First == 7 && key.Second == 0) {
                p.Keys.MouseOn = p.Keys.MouseOn ? false : p.Console->MousePresent();
            }
            return key;
        }
    }
}

// The note's box above the prompt rows: its text broken after commas to fit.
bool OpenNote(ScreenContext& p) {
    // With no window free the note is kept, to be shown at a later wait.
    if (p.Keys.Note.empty() || p.Screen.Depth >= MaxWindows) return false;
    constexpr size_t Width = 76;
    std::vector<std::string> lines(1);
    std::string_view rest = p.Keys.Note;
    while (!rest.empty()) {
        const size_t comma = rest.find(", ");
        size_t taken = comma == std::string_view::npos ? rest.size() : comma + 1;  // the comma stays
        size_t skip = comma == std::string_view::npos ? 0 : 1;                      // the blank after it goes
        if (taken > Width) {
            // A piece too long for a line is broken at its last blank that fits.
            const size_t blank = rest.substr(0, Width + 1).rfind(' ');
            const bool atBlank = blank != std::string_view::npos && blank > 0;
            taken = atBlank ? blank : Width;
            skip = atBlank ? 1 : 0;
        }
        const std::string_view piece = rest.substr(0, taken);
        // The + 1 is the blank that joins a piece to the line before it.
        if (!lines.back().empty() && lines.back().size() + 1 + piece.size() > Width) lines.emplace_back();
        if (!lines.back().empty()) lines.back() += ' ';
        lines.back() += piece;
        rest.remove_prefix(taken + skip);
    }
    size_t width = 0;
    for (const std::string& l : lines) width = std::max(width, l.size());
    const int w = static_cast<int>(width) + 2, h = static_cast<int>(lines.size()) + 2;
    const uint8_t attr = p.Settings.TextAttr;
    // The frame adds 2 each way. The row 22 - h keeps the bottom edge on row 21 for any number of
    // lines: 3 high starts at 19. The widest box, 78, would start at column 1 and is moved to 2.
    OpenWindow(p, 22 - h, std::max(40 - w / 2, 2), h, w, attr, attr, 1);
    for (size_t i = 0; i < lines.size(); ++i) WinPut(p, static_cast<int>(i) + 1, 1, lines[i]);
    p.Keys.Note.clear();
    return true;
}

}  // namespace

void NoteForNextKey(ScreenContext& p, std::string text) { p.Keys.Note = std::move(text); }

void StatusNoteForNextKey(ScreenContext& p, std::string text) { p.Keys.StatusNote = std::move(text); }

std::string ClockText(int hour, int minute, int month, int day, int year) {
    char t[16];
    std::snprintf(t, sizeof t, "%02d:%02d", hour % 100, minute % 100);
    std::string s = t;
    // 13:05 becomes " 1:05 PM": the hour is written anew and ":05" is kept from the first text.
    if (hour > 12) {
        char h[4];
        std::snprintf(h, sizeof h, "%2d", (hour - 12) % 100);
        s = std::string(h) + s.substr(2) + " PM";
    } else {
        s += " AM";
    }
    // Noon, "12:05 AM" so far, turns to PM here. Midnight must be rewritten from "00" to "12" only
    // after this test, or it would turn to PM as well.
    if (s.rfind("12", 0) == 0) s = s.substr(0, s.size() - 2) + "PM";
    if (hour == 0) s = "12" + s.substr(2);
    char date[16];
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", month % 100, day % 100, year % 10000);
    return " " + s + "  " + date + " ";
}

std::string ClockText(ScreenContext& p) {
    platform::DateTime now = p.Clock.Now();
    return ClockText(now.Hour, now.Minute, now.Month, now.Day, now.Year);
}

KeyPair GetKey(ScreenContext& p, KeyRoute route) {
    for (;;) {
        KeyPair key{};
        if (p.Keys.PendingKey) {
            p.Keys.PendingKey = false;
            p.Keys.StatusNote.clear();
            key = p.Keys.Pending;
        } else if (auto played = TakeMacroKey(p)) {
            p.Keys.StatusNote.clear();
            return *played;
        } else {
            const bool note = OpenNote(p);
            const std::vector<platform::Cell> underNote = ShowStatusNote(p);
            key = ReadKeyboard(p);
            // Undone in the reverse order of drawing: first the status row, then the box.
            RestoreCells(p, 24, StatusNoteColumn, underNote);
            if (note) CloseWindow(p);
        }
        if (route == KeyRoute::Straight) return key;
        if (!HandKeyToMacros(p, key)) continue;
        // The key just handed over may have started a macro; its first key is then returned in
        // place of the typed one.
        if (auto played = TakeMacroKey(p)) return *played;
        return key;
    }
}

}  // namespace vora
