#include "platform/key_decoder.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "platform/cp437.h"

namespace vora::platform {
namespace {

constexpr uint8_t Esc = 0x1B;
constexpr uint8_t Bel = 0x07;
constexpr uint8_t ModifierPrefix = 31;  // Ctrl-_
constexpr uint8_t FunctionPrefix = 30;  // Ctrl-^

// Scan codes of Alt with a letter, A to Z.
constexpr uint8_t AltLetter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Alt with punctuation on the enhanced keyboard.
struct AltPunct {
    char Ch;
    uint8_t Scan;
};
constexpr AltPunct AltPunct[] = {{'-', 130}, {'=', 131}, {'[', 26},  {']', 27},  {';', 39},  {'\'', 40},
                                  {'`', 41},  {'\\', 43}, {',', 51},  {'.', 52},  {'/', 53}};

// Cursor and editing keys: plain, Ctrl and Alt scan codes (Shift adds nothing).
struct NavCodes {
    BaseKey Key;
    uint8_t Plain, Ctrl, Alt;
};
constexpr NavCodes Nav[] = {
    {BaseKey::Home, 71, 119, 151}, {BaseKey::Up, 72, 141, 152},    {BaseKey::PgUp, 73, 132, 153},
    {BaseKey::Left, 75, 115, 155}, {BaseKey::Right, 77, 116, 157}, {BaseKey::End, 79, 117, 159},
    {BaseKey::Down, 80, 145, 154}, {BaseKey::PgDn, 81, 118, 161},  {BaseKey::Ins, 82, 146, 162},
    {BaseKey::Del, 83, 147, 163},
};

// The parts of a control sequence: parameter bytes, then intermediate
// bytes, then one final byte.
bool IsParamByte(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool IsFinalByte(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
// What can follow Esc [ or Esc O as the start of a sequence.
bool BeginsSequence(uint8_t b) { return b >= 0x20 && b <= 0x7E; }
// A control code inside a sequence is a key of its own and the sequence
// goes on around it; Esc is not one of them (it breaks the sequence off).
bool IsControlCode(uint8_t b) { return (b < 0x20 && b != Esc) || b == 0x7F; }
// The second byte of Esc ] (OSC), Esc P (DCS), Esc X (SOS), Esc ^ (PM) and
// Esc _ (APC): control strings, ended by BEL or ST (Esc \).
bool IntroducesString(uint8_t b) { return b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_'; }

// The key a single byte stands for, with modifiers `m`.
KeyEvent ByteKey(uint8_t b, int m) {
    switch (b) {
        case 0: return {BaseKey::Char, ' ', mods::Ctrl | m};  // Ctrl-Space / Ctrl-@
        case 8: case 127: return {BaseKey::Backspace, 0, m};
        case 9: return {BaseKey::Tab, 0, m};
        case 10: case 13: return {BaseKey::Enter, 0, m};  // keypad Enter is LF in alacritty and tmux
        default: return {BaseKey::Char, b, m};
    }
}

bool IsFunctionKey(BaseKey k) { return k >= BaseKey::F1 && k <= BaseKey::F12; }
bool IsNavKey(BaseKey k) { return k >= BaseKey::Home && k <= BaseKey::Del; }

BaseKey FunctionKey(int n) { return static_cast<BaseKey>(static_cast<int>(BaseKey::F1) + n - 1); }

KeyPair CharPair(uint8_t c, int m) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    uint8_t lower = static_cast<uint8_t>(c | 0x20);
    if (m & mods::Alt) {
        if (letter) return {0, AltLetter[lower - 'a']};
        if (c >= 1 && c <= 26) return {0, AltLetter[c - 1]};  // Ctrl-Alt-letter
        if (c >= '1' && c <= '9') return {0, static_cast<uint8_t>(120 + c - '1')};
        if (c == '0') return {0, 129};
        for (const auto& p : AltPunct)
            if (p.Ch == static_cast<char>(c)) return {0, p.Scan};
        return {c, 0};
    }
    if (m & mods::Ctrl) {
        if (letter) return {static_cast<uint8_t>(lower - 'a' + 1), 0};
        switch (c) {
            case '[': return {27, 0};
            case '\\': return {28, 0};
            case ']': return {29, 0};
            case '^': case '6': return {30, 0};
            case '_': case '-': return {31, 0};
            case '@': case '2': case ' ': return {0, 3};
            default: return {c, 0};
        }
    }
    if ((m & mods::Shift) && c >= 'a' && c <= 'z') return {static_cast<uint8_t>(c - 32), 0};
    return {c, 0};
}

// Splits CSI parameters "1;5" into numbers; empty ones are -1. A
// sub-parameter after ':' (kitty's event type) is dropped.
std::vector<int> Params(std::string_view text) {
    std::vector<int> out;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(';', start);
        std::string_view part = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        part = part.substr(0, part.find(':'));
        int v = -1;
        if (!part.empty()) {
            auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
            if (ec != std::errc() || ptr != part.data() + part.size()) v = -1;
        }
        out.push_back(v);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

int Param(const std::vector<int>& p, size_t i, int dflt) { return i < p.size() && p[i] >= 0 ? p[i] : dflt; }

// The xterm modifier parameter (1 + Shift 1 + Alt 2 + Ctrl 4, Meta 8 taken as Alt).
int ModsFromParam(int m) {
    if (m < 2) return 0;
    int bits = m - 1;
    int out = bits & (mods::Shift | mods::Alt | mods::Ctrl);
    if (bits & 8) out |= mods::Alt;
    return out;
}

// A key named by its Unicode code point (kitty's CSI u, xterm's CSI 27;m;c~).
bool KeyFromCodePoint(int cp, int m, KeyEvent& key) {
    switch (cp) {
        case 9: key = {BaseKey::Tab, 0, m}; return true;
        case 13: key = {BaseKey::Enter, 0, m}; return true;
        case 27: key = {BaseKey::Esc, 0, m}; return true;
        case 8: case 127: key = {BaseKey::Backspace, 0, m}; return true;
        default: break;
    }
    if (cp < 32 || cp > 0x10FFFF) return false;
    auto code = UnicodeToCp437(static_cast<char32_t>(cp));
    if (!code) return false;
    key = {*code < 32 ? BaseKey::Symbol : BaseKey::Char, *code, m};
    return true;
}

}  // namespace

KeyPair ToPcPair(const KeyEvent& key) {
    const int m = key.Mods;
    const bool alt = m & mods::Alt, ctrl = m & mods::Ctrl, shift = m & mods::Shift;
    if (IsFunctionKey(key.Base)) {
        int i = static_cast<int>(key.Base) - static_cast<int>(BaseKey::F1);
        if (i < 10) {
            uint8_t base = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
            return {0, static_cast<uint8_t>(base + i)};
        }
        uint8_t base = alt ? 139 : ctrl ? 137 : shift ? 135 : 133;
        return {0, static_cast<uint8_t>(base + i - 10)};
    }
    for (const auto& n : Nav)
        if (n.Key == key.Base) return {0, alt ? n.Alt : ctrl ? n.Ctrl : n.Plain};
    switch (key.Base) {
        case BaseKey::Enter: return alt ? KeyPair{0, 28} : ctrl ? KeyPair{10, 0} : KeyPair{13, 0};
        case BaseKey::Esc: return alt ? KeyPair{0, 1} : KeyPair{27, 0};
        case BaseKey::Tab:
            return alt ? KeyPair{0, 165} : ctrl ? KeyPair{0, 148} : shift ? KeyPair{0, 15} : KeyPair{9, 0};
        case BaseKey::Backspace: return alt ? KeyPair{0, 14} : ctrl ? KeyPair{127, 0} : KeyPair{8, 0};
        case BaseKey::Char: return CharPair(key.Ch, m);
        case BaseKey::Symbol: return {0, 0, key.Ch};  // text: no modifier makes it a command
        default: return {};
    }
}

void KeyDecoder::Feed(std::string_view bytes, int64_t nowMs, int heldMods) {
    if (bytes.empty()) return;
    LastByteMs_ = nowMs;
    HeldMods_ = heldMods;
    // Small pieces keep the buffer short (decoded bytes are cut from its
    // front); a sequence split between pieces waits for the rest as usual.
    constexpr size_t Piece = 256;
    for (size_t at = 0; at < bytes.size(); at += Piece) {
        Buf_.append(bytes.substr(at, Piece));
        Decode(false);
    }
}

void KeyDecoder::Tick(int64_t nowMs) {
    if ((!Buf_.empty() || Skip_ != Skip::None) && nowMs - LastByteMs_ >= EscWaitMs) Decode(true);
}

int64_t KeyDecoder::WaitMs(int64_t nowMs) const {
    if (Buf_.empty() && Skip_ == Skip::None) return -1;
    return std::max<int64_t>(0, LastByteMs_ + EscWaitMs - nowMs);
}

DecodedInput KeyDecoder::Take() {
    DecodedInput in = std::move(Out_.front());
    Out_.pop_front();
    return in;
}

void KeyDecoder::Decode(bool settle) {
    for (;;) {
        if (Skip_ != Skip::None) {
            if (SkipRest(settle) == Parse::NeedMore) return;
            continue;
        }
        if (Buf_.empty()) return;
        size_t used = 0;
        if (DecodeOne(settle, used) == Parse::NeedMore) return;
        Buf_.erase(0, std::max<size_t>(used, 1));
    }
}

KeyDecoder::Parse KeyDecoder::SkipRest(bool settle) {
    size_t i = 0;
    for (; i < Buf_.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(Buf_[i]);
        if (Skip_ == Skip::Sequence) {
            if (IsFinalByte(b) || b == Esc) {
                Buf_.erase(0, b == Esc ? i : i + 1);  // an Esc starts afresh
                Skip_ = Skip::None;
                return Parse::Done;
            }
            if (IsControlCode(b)) EmitKey(ByteKey(b, 0), std::string_view(Buf_).substr(i, 1), false);
        } else if (b == Bel) {
            Buf_.erase(0, i + 1);
            Skip_ = Skip::None;
            return Parse::Done;
        } else if (b == Esc) {
            if (i + 1 == Buf_.size()) break;  // ST may be split between reads
            // ST ends the string; any other Esc breaks it off and starts afresh.
            Buf_.erase(0, Buf_[i + 1] == '\\' ? i + 2 : i);
            Skip_ = Skip::None;
            return Parse::Done;
        }
    }
    Buf_.erase(0, i);
    if (!settle) return Parse::NeedMore;
    // Quiet time ends it: what came so far was the whole of it.
    Buf_.clear();
    Skip_ = Skip::None;
    return Parse::Done;
}

KeyDecoder::Parse KeyDecoder::DecodeOne(bool settle, size_t& used) {
    const uint8_t b = static_cast<uint8_t>(Buf_[0]);
    used = 1;
    if (b == Esc) return DecodeEscape(settle, used);
    if (b >= 0x80) return DecodeUtf8Char(0, 0, settle, used);
    EmitKey(ByteKey(b, 0), Front(used), false);
    return Parse::Done;
}

KeyDecoder::Parse KeyDecoder::DecodeEscape(bool settle, size_t& used) {
    if (Buf_.size() < 2) {
        if (!settle) return Parse::NeedMore;
        EmitKey({BaseKey::Esc}, Front(1), false);
        return Parse::Done;
    }
    const uint8_t next = static_cast<uint8_t>(Buf_[1]);
    if (next == '[') return DecodeCsi(0, 0, settle, used);
    if (next == 'O') return DecodeSs3(0, 0, settle, used);
    if (next == Esc) {
        // Esc Esc [ ... is Alt with a cursor or function key (rxvt, xterm
        // without meta-sends-escape); otherwise the first Esc is a key.
        if (Buf_.size() < 3 && !settle) return Parse::NeedMore;
        if (Buf_.size() >= 3 && Buf_[2] == '[') return DecodeCsi(1, mods::Alt, settle, used);
        if (Buf_.size() >= 3 && Buf_[2] == 'O') return DecodeSs3(1, mods::Alt, settle, used);
        EmitKey({BaseKey::Esc}, Front(1), false);
        return Parse::Done;
    }
    if (IntroducesString(next)) {
        if (Buf_.size() < 3 && !settle) return Parse::NeedMore;
        // With something after it (an Esc may begin its ST), a string begins;
        // alone or before a control code it is Alt with its character.
        const uint8_t first = Buf_.size() < 3 ? 0 : static_cast<uint8_t>(Buf_[2]);
        if (Buf_.size() >= 3 && (!IsControlCode(first) || first == Bel)) {
            used = 2;
            Skip_ = Skip::String;
            return Parse::Done;
        }
    }
    // Alt with a key: Esc followed by the key's own byte.
    if (next >= 0x80) return DecodeUtf8Char(1, mods::Alt, settle, used);
    used = 2;
    EmitKey(ByteKey(next, mods::Alt), Front(used), false);
    return Parse::Done;
}

KeyDecoder::Scan KeyDecoder::ScanSequence(size_t at, bool settle, size_t& i, size_t& used) {
    while (i < Buf_.size()) {
        const uint8_t b = static_cast<uint8_t>(Buf_[i]);
        if (EndsSequence(b)) return Scan::Final;
        if (b == Esc) {
            // Breaks the sequence off: what came before is dropped, the Esc starts afresh.
            used = i;
            return Scan::Done;
        }
        if (IsControlCode(b)) {
            EmitKey(ByteKey(b, 0), std::string_view(Buf_).substr(i, 1), false);
            Buf_.erase(i, 1);
            continue;
        }
        // The limit counts the sequence's bytes, not what one read delivered,
        // so a sequence decodes the same however the terminal's writes were cut.
        if (++i - at >= MaxSequence) {
            Skip_ = Skip::Sequence;  // too long for any key: the rest goes unheld
            used = i;
            return Scan::Done;
        }
    }
    if (!settle) return Scan::NeedMore;
    used = Buf_.size();  // unfinished: swallowed whole
    return Scan::Done;
}

bool KeyDecoder::EndsSequence(uint8_t b) const {
    // urxvt ends Shift with a numbered key in "$", elsewhere an intermediate byte.
    return IsFinalByte(b) || (Kind_ == TerminalKind::Rxvt && b == '$');
}

KeyDecoder::Parse KeyDecoder::DecodeCsi(size_t at, int alt, bool settle, size_t& used) {
    const size_t start = at + 2;  // first byte after Esc [
    auto need = [&](size_t n) { return Buf_.size() < start + n; };
    if (need(1) || !BeginsSequence(static_cast<uint8_t>(Buf_[start]))) {
        if (need(1) && !settle) return Parse::NeedMore;
        // Esc [ alone, or before a byte no sequence begins with: Alt with "[".
        used = start;
        EmitKey({BaseKey::Char, '[', mods::Alt}, Front(used), false);
        return Parse::Done;
    }
    const uint8_t first = static_cast<uint8_t>(Buf_[start]);
    if (first == '[') {
        // The Linux console's F1 ... F5: Esc [ [ A ... E.
        if (need(2)) {
            if (!settle) return Parse::NeedMore;
            used = Buf_.size();
            return Parse::Done;
        }
        used = start + 2;
        const uint8_t f = static_cast<uint8_t>(Buf_[start + 1]);
        if (f >= 'A' && f <= 'E') EmitKey({FunctionKey(f - 'A' + 1), 0, alt}, Front(used), true);
        return Parse::Done;
    }
    if (first == 'M') {
        // X10 mouse report: Esc [ M and three bytes of button, column, row (+32).
        if (need(4)) {
            if (!settle) return Parse::NeedMore;
            used = Buf_.size();
            return Parse::Done;
        }
        used = start + 4;
        int b = static_cast<uint8_t>(Buf_[start + 1]) - 32;
        MouseEvent m;
        m.Col = static_cast<uint8_t>(Buf_[start + 2]) - 33;
        m.Row = static_cast<uint8_t>(Buf_[start + 3]) - 33;
        if (b & 64) {
            m.Kind = MouseEvent::Kind::Press;
            m.Button = 64 + (b & 3);
        } else if (b & 32) {
            m.Kind = MouseEvent::Kind::Motion;
            m.Button = b & 3;
        } else if ((b & 3) == 3) {
            m.Kind = MouseEvent::Kind::Release;
            m.Button = 3;  // X10 does not say which button went up
        } else {
            m.Kind = MouseEvent::Kind::Press;
            m.Button = b & 3;
        }
        EmitMouse(m, Front(used));
        return Parse::Done;
    }
    size_t i = start;
    if (Scan s = ScanSequence(at, settle, i, used); s != Scan::Final) {
        return s == Scan::NeedMore ? Parse::NeedMore : Parse::Done;
    }
    const uint8_t final = static_cast<uint8_t>(Buf_[i]);
    used = i + 1;
    size_t paramEnd = start;
    while (paramEnd < i && IsParamByte(static_cast<uint8_t>(Buf_[paramEnd]))) ++paramEnd;
    if (paramEnd != i) return Parse::Done;  // intermediates or stray bytes: no key of ours
    std::string_view params(Buf_.data() + start, paramEnd - start);
    if (!params.empty() && params[0] == '<') {
        if (final != 'M' && final != 'm') return Parse::Done;
        std::vector<int> p = Params(params.substr(1));
        if (p.size() != 3 || p[0] < 0 || p[1] < 1 || p[2] < 1) return Parse::Done;
        MouseEvent m;
        m.Col = p[1] - 1;
        m.Row = p[2] - 1;
        int b = p[0];
        m.Button = (b & 64) ? 64 + (b & 3) : (b & 3);
        m.Kind = final == 'm'    ? MouseEvent::Kind::Release
                 : (b & 32) != 0 ? MouseEvent::Kind::Motion
                                 : MouseEvent::Kind::Press;
        EmitMouse(m, Front(used));
        return Parse::Done;
    }
    KeyEvent key;
    if (CsiKey(static_cast<char>(final), params, key)) {
        key.Mods |= alt;
        EmitKey(key, Front(used), true);
    }
    return Parse::Done;
}

bool KeyDecoder::CsiKey(char final, std::string_view params, KeyEvent& key) const {
    if (!params.empty() && (params[0] < '0' || params[0] > ';')) return false;  // private forms
    std::vector<int> p = Params(params);
    const int m = ModsFromParam(Param(p, 1, 1));
    auto set = [&](BaseKey k, int extra = 0) {
        key = {k, 0, m | extra};
        return true;
    };
    switch (final) {
        case 'A': return set(BaseKey::Up);
        case 'B': return set(BaseKey::Down);
        case 'C': return set(BaseKey::Right);
        case 'D': return set(BaseKey::Left);
        case 'H': return set(BaseKey::Home);
        case 'F': return set(BaseKey::End);
        case 'P':
            // Pause on the Linux console; elsewhere F1 with modifiers.
            if (Kind_ == TerminalKind::LinuxConsole && params.empty()) return false;
            return set(BaseKey::F1);
        case 'Q': return set(BaseKey::F2);
        case 'R': return set(BaseKey::F3);
        case 'S': return set(BaseKey::F4);
        case 'Z': return set(BaseKey::Tab, mods::Shift);
        case 'u': return KeyFromCodePoint(Param(p, 0, -1), m, key);
        // urxvt's Shift with the arrows.
        case 'a': return params.empty() && set(BaseKey::Up, mods::Shift);
        case 'b': return params.empty() && set(BaseKey::Down, mods::Shift);
        case 'c': return params.empty() && set(BaseKey::Right, mods::Shift);
        case 'd': return params.empty() && set(BaseKey::Left, mods::Shift);
        case '~': break;
        // urxvt's modified numbered keys: Ctrl, Ctrl with Shift, Shift.
        case '^': case '@': case '$': {
            if (p.size() != 1 || !NumberedKey(p[0], key)) return false;
            key.Mods |= final == '^' ? mods::Ctrl : final == '@' ? mods::Ctrl | mods::Shift : mods::Shift;
            return true;
        }
        default: return false;
    }
    const int n = Param(p, 0, -1);
    if (n == 27) return KeyFromCodePoint(Param(p, 2, -1), m, key);  // xterm's modifyOtherKeys: Esc [ 27 ; m ; code ~
    if (!NumberedKey(n, key)) return false;
    key.Mods |= m;
    return true;
}

bool KeyDecoder::NumberedKey(int n, KeyEvent& key) const {
    auto set = [&](BaseKey k, int m = 0) {
        key = {k, 0, m};
        return true;
    };
    switch (n) {
        case 1: case 7: return set(BaseKey::Home);
        case 2: return set(BaseKey::Ins);
        case 3: return set(BaseKey::Del);
        case 4: case 8: return set(BaseKey::End);
        case 5: return set(BaseKey::PgUp);
        case 6: return set(BaseKey::PgDn);
        case 11: case 12: case 13: case 14: case 15: return set(FunctionKey(n - 10));
        case 17: case 18: case 19: case 20: case 21: return set(FunctionKey(n - 11));
        default: break;
    }
    // F11 ... F20 of the vt220 numbering: 23 24 25 26 28 29 31 32 33 34.
    static constexpr int Vt220[] = {23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
    const int* at = std::find(std::begin(Vt220), std::end(Vt220), n);
    if (at == std::end(Vt220)) return false;
    const int f = 11 + static_cast<int>(at - std::begin(Vt220));  // 11 ... 20
    switch (Kind_) {
        case TerminalKind::Rxvt:  // Shift-F1 ... Shift-F10
            return set(FunctionKey(f - 10), mods::Shift);
        case TerminalKind::LinuxConsole:
            // Debian's keymap: F11, F12, then F13 ... F20 for Shift-F1 ... Shift-F8.
            if (f <= 12) return set(FunctionKey(f));
            return set(FunctionKey(f - 12), mods::Shift);
        case TerminalKind::Xterm:
            if (f <= 12) return set(FunctionKey(f));
            if (n == 29) return false;  // the Menu key
            return set(FunctionKey(f - 10), mods::Shift);  // a vt220 keyboard's Shift-F3 ... Shift-F10
    }
    return false;
}

KeyDecoder::Parse KeyDecoder::DecodeSs3(size_t at, int alt, bool settle, size_t& used) {
    const size_t start = at + 2;
    if (Buf_.size() <= start || !BeginsSequence(static_cast<uint8_t>(Buf_[start]))) {
        if (Buf_.size() <= start && !settle) return Parse::NeedMore;
        // Esc O alone, or before a byte no sequence begins with: Alt with "O".
        used = start;
        EmitKey({BaseKey::Char, 'O', mods::Alt}, Front(used), false);
        return Parse::Done;
    }
    size_t i = start;
    if (Scan s = ScanSequence(at, settle, i, used); s != Scan::Final) {
        return s == Scan::NeedMore ? Parse::NeedMore : Parse::Done;
    }
    const uint8_t final = static_cast<uint8_t>(Buf_[i]);
    used = i + 1;
    // Some terminals put a modifier number between Esc O and the final byte.
    int m = 0;
    if (i > start) {
        int v = 0;
        const char* b = Buf_.data() + start;
        const char* e = Buf_.data() + i;
        auto [ptr, ec] = std::from_chars(b, e, v);
        if (ec != std::errc() || ptr != e || v < 0) return Parse::Done;  // no key of ours
        m = ModsFromParam(v);
    }
    KeyEvent key{BaseKey::None, 0, m | alt};
    switch (final) {
        case 'P': key.Base = BaseKey::F1; break;
        case 'Q': key.Base = BaseKey::F2; break;
        case 'R': key.Base = BaseKey::F3; break;
        case 'S': key.Base = BaseKey::F4; break;
        case 'A': key.Base = BaseKey::Up; break;
        case 'B': key.Base = BaseKey::Down; break;
        case 'C': key.Base = BaseKey::Right; break;
        case 'D': key.Base = BaseKey::Left; break;
        case 'H': key.Base = BaseKey::Home; break;
        case 'F': key.Base = BaseKey::End; break;
        case 'M': key.Base = BaseKey::Enter; break;  // keypad Enter
        // urxvt's Ctrl with the arrows.
        case 'a': key.Base = BaseKey::Up; key.Mods |= mods::Ctrl; break;
        case 'b': key.Base = BaseKey::Down; key.Mods |= mods::Ctrl; break;
        case 'c': key.Base = BaseKey::Right; key.Mods |= mods::Ctrl; break;
        case 'd': key.Base = BaseKey::Left; key.Mods |= mods::Ctrl; break;
        default:
            // The keypad in application mode: Esc O j ... y are * + , - . / 0 ... 9.
            if (final >= 'j' && final <= 'y') {
                key.Base = BaseKey::Char;
                key.Ch = static_cast<uint8_t>(final - 'j' + '*');
            }
            break;
    }
    if (key.Base != BaseKey::None)
        EmitKey(key, Front(used), key.Base != BaseKey::Char && key.Base != BaseKey::Enter);
    return Parse::Done;
}

KeyDecoder::Parse KeyDecoder::DecodeUtf8Char(size_t at, int alt, bool settle, size_t& used) {
    const uint8_t lead = static_cast<uint8_t>(Buf_[at]);
    size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // Wait for the rest of a sequence whose bytes so far are well formed.
    bool wellFormed = len > 1;
    for (size_t k = 1; k < len && at + k < Buf_.size(); ++k)
        wellFormed = wellFormed && (static_cast<uint8_t>(Buf_[at + k]) & 0xC0) == 0x80;
    if (wellFormed && Buf_.size() < at + len) {
        if (!settle) return Parse::NeedMore;
        used = Buf_.size();
        EmitBeep(Front(used));
        return Parse::Done;
    }
    char32_t cp = 0;
    size_t n = DecodeUtf8(std::string_view(Buf_).substr(at), cp);
    if (n == 0) {
        used = at + 1;  // not UTF-8: one stray byte
        EmitBeep(Front(used));
        return Parse::Done;
    }
    used = at + n;
    auto code = UnicodeToCp437(cp);
    if (!code) {
        EmitBeep(Front(used));
        return Parse::Done;
    }
    EmitKey({*code < 32 ? BaseKey::Symbol : BaseKey::Char, *code, alt}, Front(used), false);
    return Parse::Done;
}

void KeyDecoder::Push(decltype(DecodedInput::Kind) kind, KeyPair key, std::string_view raw) {
    DecodedInput in;
    in.Kind = kind;
    in.Key = key;
    in.Raw = std::string(raw);
    Out_.push_back(std::move(in));
}

void KeyDecoder::EmitBeep(std::string_view raw) {
    Chord_ = Chord::None;
    Push(DecodedInput::Kind::Beep, {}, raw);
}

void KeyDecoder::EmitMouse(const MouseEvent& m, std::string_view raw) {
    Push(DecodedInput::Kind::Mouse, {}, raw);
    Out_.back().Mouse = m;
}

void KeyDecoder::EmitKey(KeyEvent key, std::string_view raw, bool fromSequence) {
    // The Linux console sends plain bytes for modified function and cursor
    // keys; the modifiers held on the keyboard stand in for them.
    if (fromSequence && key.Mods == 0 && (IsFunctionKey(key.Base) || IsNavKey(key.Base))) key.Mods = HeldMods_;

    const bool plainChar = key.Base == BaseKey::Char && key.Mods == 0;
    const bool esc = key.Base == BaseKey::Esc && key.Mods == 0;
    switch (Chord_) {
        case Chord::None:
            if (plainChar && key.Ch == ModifierPrefix) {
                Chord_ = Chord::ModifierLetter;
                ChordMods_ = 0;
                return;
            }
            if (plainChar && key.Ch == FunctionPrefix) {
                Chord_ = Chord::FunctionDigit;
                ChordMods_ = 0;
                return;
            }
            break;
        case Chord::ModifierLetter: {
            Chord_ = Chord::None;
            if (esc) return;  // Esc cancels the chord
            if (plainChar && key.Ch == ModifierPrefix) break;  // typed twice: the code itself
            const uint8_t letter = key.Base == BaseKey::Char ? static_cast<uint8_t>(key.Ch | 0x20) : 0;
            const int add = letter == 's' ? mods::Shift : letter == 'c' ? mods::Ctrl : letter == 'a' ? mods::Alt : 0;
            if (add == 0 || key.Mods != 0) {
                EmitBeep(raw);
                return;
            }
            ChordMods_ = add;
            Chord_ = Chord::ModifiedKey;
            return;
        }
        case Chord::ModifiedKey:
            Chord_ = Chord::None;
            if (esc) return;
            if (plainChar && key.Ch == FunctionPrefix) {
                Chord_ = Chord::FunctionDigit;
                return;
            }
            key.Mods |= ChordMods_;
            break;
        case Chord::FunctionDigit: {
            Chord_ = Chord::None;
            if (esc) return;
            if (plainChar && key.Ch == FunctionPrefix) {
                key.Mods = ChordMods_;
                break;  // typed twice: the code itself
            }
            if (!plainChar || key.Ch < '0' || key.Ch > '9') {
                EmitBeep(raw);
                return;
            }
            key = {FunctionKey(key.Ch == '0' ? 10 : key.Ch - '0'), 0, ChordMods_};
            break;
        }
    }
    Push(DecodedInput::Kind::Key, ToPcPair(key), raw);
}

}  // namespace vora::platform
