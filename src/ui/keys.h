// Key input: the one place where a keystroke is obtained.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/console.h"

namespace vora {

struct ScreenContext;
using platform::KeyPair;

// Scan codes used throughout.
namespace key {
constexpr uint8_t Enter = 13, Esc = 27, Tab = 9, Backspace = 8;
constexpr uint8_t EnterInLoop = 250;  // Enter inside the data entry loop and macros
constexpr uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67, F10 = 68;
constexpr uint8_t ShiftF1 = 84, ShiftF2 = 85, ShiftF3 = 86, ShiftF4 = 87, ShiftF5 = 88, ShiftF6 = 89, ShiftF7 = 90,
                  ShiftF8 = 91, ShiftF9 = 92, ShiftF10 = 93;
constexpr uint8_t CtrlF1 = 94, CtrlF2 = 95, CtrlF3 = 96, CtrlF4 = 97, CtrlF5 = 98, CtrlF6 = 99, CtrlF7 = 100,
                  CtrlF8 = 101, CtrlF9 = 102, CtrlF10 = 103;
constexpr uint8_t AltF1 = 104, AltF2 = 105, AltF3 = 106, AltF4 = 107, AltF5 = 108, AltF6 = 109, AltF7 = 110,
                  AltF8 = 111, AltF9 = 112, AltF10 = 113;
constexpr uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PgDn = 81,
                  Ins = 82, Del = 83;
constexpr uint8_t ShiftTab = 15, CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117, CtrlPgDn = 118,
                  CtrlHome = 119, CtrlPgUp = 132;
constexpr uint8_t F11 = 133, F12 = 134;
constexpr uint8_t CtrlUp = 141, CtrlDown = 145, CtrlIns = 146, CtrlDel = 147;
constexpr uint8_t AltHome = 151, AltUp = 152, AltPgUp = 153, AltDown = 154, AltLeft = 155, AltRight = 157, AltEnd = 159,
                  AltPgDn = 161, AltIns = 162, AltDel = 163;
constexpr uint8_t AltA = 30, AltB = 48, AltC = 46, AltD = 32, AltE = 18, AltF = 33, AltG = 34, AltH = 35, AltI = 23,
                  AltJ = 36, AltK = 37, AltL = 38, AltM = 50, AltN = 49, AltO = 24, AltP = 25, AltQ = 16, AltR = 19,
                  AltS = 31, AltT = 20, AltU = 22, AltV = 47, AltW = 17, AltX = 45, AltY = 21, AltZ = 44;
constexpr uint8_t Alt1 = 120, Alt2 = 121, Alt3 = 122, Alt4 = 123, Alt5 = 124, Alt6 = 125, Alt7 = 126, Alt8 = 127,
                  Alt9 = 128, Alt0 = 129, AltMinus = 130, AltEquals = 131;
constexpr uint8_t AltLeftBracket = 26, AltRightBracket = 27, AltSemicolon = 39, AltQuote = 40, AltBackquote = 41,
                  AltBackslash = 43, AltComma = 51, AltPeriod = 52, AltSlash = 53;
constexpr uint8_t AltBackspace = 14, AltEnter = 28;
constexpr uint8_t CtrlAt = 3;  // Ctrl-@ (Ctrl-2, Ctrl-Space): the NUL key
}  // namespace key

// How key input reaches the macro recorder and player, which sit above it.
// The program connects them; any of them may be empty.
struct MacroHooks {
    // The next key of the macro being played, if one is being played (keys
    // typed meanwhile are the player's to drop).
    std::function<std::optional<KeyPair>()> TakeKey;
    // A key just read: it may start playback, append to a recording, or start
    // or end one. False when the recorder refused it: another key is read.
    std::function<bool(KeyPair key)> HandKey;
    // A macro is being recorded: the status line says so instead of the clock.
    std::function<bool()> Recording;
};

struct KeyState {
    MacroHooks Macros;
    bool MouseOn = false;
    int MouseXThreshold = 1;
    bool PendingKey = false;
    KeyPair Pending;           // the key handed on when PendingKey is set
    std::string Note;          // shown while the next key is awaited, cleared by that key
    std::string StatusNote;    // the same on the status line (row 24)
};

// Whether a key that is read goes to the macro recorder and player: the
// recorder's own prompts take their keys straight, so that those are not
// recorded and start no macro.
enum class KeyRoute { ThroughMacros, Straight };

// Waits for one key and returns its pair (character and 0, or 0 and scan code).
KeyPair GetKey(ScreenContext& p, KeyRoute route = KeyRoute::ThroughMacros);

// Shows `text` in a box while the program next waits for a key; that key
// removes it and then does what it always does, so a note needs no key.
void NoteForNextKey(ScreenContext& p, std::string text);

// Shows `text` on the status line (row 24, after the field's status, from
// column 26) while the program next waits for a key; that key puts the row
// back as it was and then does what it always does. A key that comes from a
// macro or is handed on drops the note unseen, so a note never changes what
// replayed keys do.
constexpr int StatusNoteColumn = 26;
void StatusNoteForNextKey(ScreenContext& p, std::string text);

// The clock text of the bottom line, such as " 09:05 AM  03-14-1991 ".
std::string ClockText(int hour, int minute, int month, int day, int year);
std::string ClockText(ScreenContext& p);

// Short names for building pairs.
constexpr KeyPair Char(uint8_t c) { return {c, 0}; }
constexpr KeyPair Ext(uint8_t scan) { return {0, scan}; }

}  // namespace vora
