// Turns the bytes a terminal sends into PC key pairs and mouse reports.
// Pure: bytes and their arrival times go in, decoded inputs come out; it
// never reads the terminal or the clock itself, so every terminal's byte
// sequences and the lone-Esc timing can be tested as data.
//
// Whatever else a terminal sends as a control sequence (CSI, SS3) or a
// control string (OSC, DCS, SOS, PM, APC, ended by BEL or ST = Esc \) is
// swallowed up to its end, however long, and never becomes typed keys. One
// left unended lasts until the terminal falls quiet for the lone-Esc wait;
// an Esc inside breaks it off and starts afresh; a control code inside a
// sequence is a key of its own. Esc [, Esc O or a string's Esc and letter
// with nothing after them, or before a control code, stay Alt with that
// character.
//
// Besides the terminals' own sequences it knows two prefix chords for keys
// that desktops keep for themselves (see docs/KEYS.md):
//   Ctrl-_ then s, c or a   adds Shift, Ctrl or Alt to the key after it;
//   Ctrl-^ then a digit     is F1 ... F9, 0 is F10.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace vora::platform {

// Which family of terminal sends the bytes: they differ in what CSI 23~ to
// 34~ stand for. In xterm and its kin (VTE, kitty, alacritty, tmux, GNU
// screen) 23~ and 24~ are F11 and F12 and 29~ is the Menu key; urxvt sends
// Shift-F1 ... Shift-F10 as 23~ ... 34~; the Linux console with Debian's
// keymap sends F13 ... F20 (25~ ... 34~) for Shift-F1 ... Shift-F8.
enum class TerminalKind { Xterm, Rxvt, LinuxConsole };

// Modifier bits as in the xterm modifier parameter minus 1.
namespace mods {
constexpr int Shift = 1, Alt = 2, Ctrl = 4;
}

// The keys that exist apart from characters.
enum class BaseKey : uint8_t {
    None,
    Char,    // `ch` holds the CP437 code
    Symbol,  // a character typed as text whose code (1-31) is a control key's: `ch`
    Enter, Esc, Tab, Backspace,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del,
};

// A key with its modifiers, before it becomes a PC pair.
struct KeyEvent {
    BaseKey Base = BaseKey::None;
    uint8_t Ch = 0;
    int Mods = 0;
};

// The PC pair of a key with modifiers; Alt wins over Ctrl, Ctrl over Shift,
// as on the PC keyboard. Combinations the PC has no code for fall back to
// the key with fewer modifiers.
KeyPair ToPcPair(const KeyEvent& key);

// One mouse report from the terminal (SGR or X10 form).
struct MouseEvent {
    enum class Kind { Press, Release, Motion };
    Kind Kind = Kind::Motion;
    int Button = 0;  // 0 left, 1 middle, 2 right, 3 none (motion only), 64+ wheel
    int Row = 0;     // 0-based cell
    int Col = 0;
};

struct DecodedInput {
    enum class Kind { Key, Mouse, Beep };
    Kind Kind = Kind::Key;
    KeyPair Key;
    MouseEvent Mouse;
    std::string Raw;  // the bytes it came from (for the key test)
};

class KeyDecoder {
public:
    // A lone Esc is Esc once no further byte has come within this time.
    static constexpr int64_t EscWaitMs = 20;
    // Longest sequence kept for decoding; a longer one is no key of ours and
    // is skipped up to its final byte without being held.
    static constexpr size_t MaxSequence = 64;

    explicit KeyDecoder(TerminalKind kind = TerminalKind::Xterm) : Kind_(kind) {}

    // Bytes that arrived at `nowMs`. `heldMods` is the modifier state read
    // from the keyboard itself (the Linux console), added to function and
    // cursor keys whose bytes carry none.
    void Feed(std::string_view bytes, int64_t nowMs, int heldMods = 0);

    // Time has passed without new bytes: settles a waiting lone Esc or an
    // unfinished sequence once it is old enough.
    void Tick(int64_t nowMs);

    // Milliseconds until Tick could settle something (0: now), or -1 when
    // nothing is waiting.
    int64_t WaitMs(int64_t nowMs) const;

    bool HasInput() const { return !Out_.empty(); }
    DecodedInput Take();

private:
    // Where a prefix chord stands: after Ctrl-_ (a modifier letter is due),
    // after its letter (the key to modify is due), after Ctrl-^ (a digit is due).
    enum class Chord { None, ModifierLetter, ModifiedKey, FunctionDigit };
    enum class Parse { Done, NeedMore };
    // What is being skipped without being held: the rest of an overlong
    // control sequence, or a control string.
    enum class Skip { None, Sequence, String };
    enum class Scan { Final, Done, NeedMore };

    void Decode(bool settle);
    Parse DecodeOne(bool settle, size_t& used);
    Parse DecodeEscape(bool settle, size_t& used);
    // The sequence decoders start at buf_[at] (an Esc) and add `alt` to the
    // key they find; `used` counts from the front of the buffer.
    Parse DecodeCsi(size_t at, int alt, bool settle, size_t& used);
    Parse DecodeSs3(size_t at, int alt, bool settle, size_t& used);
    Parse DecodeUtf8Char(size_t at, int alt, bool settle, size_t& used);
    // Moves `i` over the bytes of a sequence begun at buf_[at] to its final
    // byte (Final), or settles what it found (Done, with `used`).
    Scan ScanSequence(size_t at, bool settle, size_t& i, size_t& used);
    bool EndsSequence(uint8_t b) const;
    Parse SkipRest(bool settle);
    bool CsiKey(char final, std::string_view params, KeyEvent& key) const;
    // The key of CSI n ~ (and urxvt's n ^, n @, n $), before modifiers.
    bool NumberedKey(int n, KeyEvent& key) const;
    std::string_view Front(size_t used) const { return std::string_view(Buf_).substr(0, used); }
    void EmitKey(KeyEvent key, std::string_view raw, bool fromSequence);
    void EmitMouse(const MouseEvent& m, std::string_view raw);
    void EmitBeep(std::string_view raw);
    void Push(decltype(DecodedInput::Kind) kind, KeyPair key, std::string_view raw);

    TerminalKind Kind_;
    std::string Buf_;
    int64_t LastByteMs_ = 0;
    int HeldMods_ = 0;
    Chord Chord_ = Chord::None;
    int ChordMods_ = 0;
    Skip Skip_ = Skip::None;
    std::deque<DecodedInput> Out_;
};

}  // namespace vora::platform
