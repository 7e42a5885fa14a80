// Any bytes from a terminal, in pieces with arrival times taken from the
// input: the decoder must never crash, give only DOS key pairs, keep
// nothing once the lone-Esc wait is over, and decode the same bytes the
// same way however the terminal's reads cut them. And a control sequence
// or string, well formed or not, ended or cut short, gives at most one
// input made of all its bytes: none of them is ever typed on its own.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/key_decoder.h"

namespace {

using vora::platform::DecodedInput;
using vora::platform::KeyDecoder;

struct Piece {
    std::string bytes;
    int64_t delayMs;
    int heldMods;
};

void CheckInput(const DecodedInput& d) {
    if (d.Kind == DecodedInput::Kind::Key) {
        // A character with no scan code, an extended key (0 and its scan
        // code), or a typed symbol with a control key's code (0, 0 and it).
        if (d.Key.Symbol != 0) {
            if (d.Key.First != 0 || d.Key.Second != 0 || d.Key.Symbol >= 32) std::abort();
        } else if ((d.Key.First == 0) == (d.Key.Second == 0)) {
            std::abort();
        }
        if (d.Raw.empty()) std::abort();
    }
    if (d.Kind == DecodedInput::Kind::Mouse && (d.Raw.empty() || d.Mouse.Button < 0)) std::abort();
}

// Everything the decoder gives for `pieces`, each fed `delayMs` after the
// one before; a piece arriving later than the lone-Esc wait settles first.
std::vector<DecodedInput> Decode(const std::vector<Piece>& pieces, vora::platform::TerminalKind kind) {
    KeyDecoder d(kind);
    std::vector<DecodedInput> out;
    int64_t now = 0;
    auto drain = [&] {
        while (d.HasInput()) out.push_back(d.Take());
    };
    for (const Piece& piece : pieces) {
        const int64_t wait = d.WaitMs(now);
        if (wait >= 0 && wait <= piece.delayMs) d.Tick(now + wait);
        now += piece.delayMs;
        d.Tick(now);
        drain();
        d.Feed(piece.bytes, now, piece.heldMods);
        drain();
    }
    now += KeyDecoder::EscWaitMs;
    d.Tick(now);
    drain();
    if (d.WaitMs(now) != -1) std::abort();  // bytes left over after the wait
    return out;
}

bool Same(const std::vector<DecodedInput>& a, const std::vector<DecodedInput>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].Kind != b[i].Kind || !(a[i].Key == b[i].Key) || a[i].Raw != b[i].Raw) return false;
        const auto &m = a[i].Mouse, &n = b[i].Mouse;
        if (m.Kind != n.Kind || m.Button != n.Button || m.Row != n.Row || m.Col != n.Col) return false;
    }
    return true;
}

// A CSI or SS3 sequence, or a control string (OSC, DCS, SOS, PM, APC),
// built from the input: any parameter, intermediate and non-ASCII bytes in
// any order and number, then (when `ended`) its final byte or its BEL / ST.
struct Hostile {
    std::string bytes;
    bool ended = false;
};

Hostile MakeHostile(vora::fuzz::FuzzInput& in, vora::platform::TerminalKind terminal) {
    Hostile h;
    const int kind = in.Int(0, 3);  // CSI, Alt with CSI, SS3, string
    h.ended = in.Bool();
    const uint8_t end = in.Byte();
    const size_t length = static_cast<size_t>(in.Int(0, 20000));
    std::string pattern = in.String(64);
    if (pattern.empty()) pattern = "1";
    const bool isString = kind == 3;
    h.bytes = kind == 0 ? "\x1b[" : kind == 1 ? "\x1b\x1b[" : kind == 2 ? "\x1bO" : "\x1b";
    if (isString) h.bytes += "]PX^_"[end % 5];
    for (size_t i = 0; i < length; ++i) {
        uint8_t b = static_cast<uint8_t>(pattern[i % pattern.size()]);
        if (isString) {
            // Anything but the bytes that end a string; no control code first
            // (that makes the introducer Alt with its letter).
            if (b == 0x1B || b == 0x07 || (i == 0 && (b < 0x20 || b == 0x7F))) b = 'x';
        } else if (b < 0x80 || i == 0) {
            b = static_cast<uint8_t>(0x20 + b % 32);  // parameter and intermediate bytes
            // urxvt ends its Shift keys in "$": there it is a final byte.
            if (b == '$' && terminal == vora::platform::TerminalKind::Rxvt) b = '!';
        }
        h.bytes += static_cast<char>(b);
    }
    if (!h.ended) return h;
    if (isString) {
        h.bytes += (end & 8) ? "\a" : "\x1b\\";
        return h;
    }
    const char final = static_cast<char>(0x40 + end % 63);
    h.bytes += final;
    // Two CSI forms carry raw bytes after their letter: Esc [ [ and one byte
    // (the Linux console's F1 ... F5), X10 mouse reports Esc [ M and three.
    if (kind != 2 && length == 0 && (final == '[' || final == 'M'))
        for (int k = final == '[' ? 1 : 3; k > 0; --k) h.bytes += static_cast<char>(in.Byte());
    return h;
}

// After any bytes (settled), the hostile sequence in pieces that come
// within the lone-Esc wait of each other, then a "z".
void CheckHostile(vora::fuzz::FuzzInput& in, vora::platform::TerminalKind kind) {
    const Hostile h = MakeHostile(in, kind);
    const std::string cuts = in.String(16);
    const std::string_view before = in.Rest();

    KeyDecoder d(kind);
    int64_t now = 0;
    d.Feed(before, now);
    now += KeyDecoder::EscWaitMs;
    d.Tick(now);
    while (d.HasInput()) CheckInput(d.Take());
    if (d.WaitMs(now) != -1) std::abort();

    std::vector<DecodedInput> out;
    auto drain = [&] {
        while (d.HasInput()) out.push_back(d.Take());
    };
    size_t at = 0;
    for (size_t c = 0; at < h.bytes.size(); ++c) {
        const uint8_t cut = cuts.empty() ? 255 : static_cast<uint8_t>(cuts[c % cuts.size()]);
        const size_t n = 1 + static_cast<size_t>(cut) * 16;
        now += cut % KeyDecoder::EscWaitMs;
        d.Feed(std::string_view(h.bytes).substr(at, n), now);
        drain();
        at += n;
    }
    if (!h.ended) {
        // Unended, it lasts until the terminal falls quiet.
        now += KeyDecoder::EscWaitMs;
        d.Tick(now);
        drain();
    }
    d.Feed("z", now);
    now += KeyDecoder::EscWaitMs;
    d.Tick(now);
    drain();

    if (out.empty() || out.size() > 2 || out.back().Raw != "z") std::abort();
    if (out.size() == 2 && out[0].Raw != h.bytes) std::abort();
    for (const DecodedInput& i : out) CheckInput(i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vora::fuzz::FuzzInput in(data, size);
    constexpr vora::platform::TerminalKind Kinds[] = {vora::platform::TerminalKind::Xterm,
                                                       vora::platform::TerminalKind::LinuxConsole,
                                                       vora::platform::TerminalKind::Rxvt};
    const auto kind = Kinds[in.Byte() % 3];
    std::vector<Piece> pieces;
    std::string all;
    while (!in.AtEnd()) {
        // A control byte: the delay before the piece (0, within or past the
        // lone-Esc wait) and the modifiers held; then the piece itself.
        const uint8_t control = in.Byte();
        const int64_t delays[] = {0, 0, 5, 19, 20, 21, 100, 0};
        Piece piece{in.String(300), delays[control & 7], (control >> 3) & 7};
        all += piece.bytes;
        pieces.push_back(std::move(piece));
    }
    const std::vector<DecodedInput> timed = Decode(pieces, kind);
    for (const DecodedInput& d : timed) CheckInput(d);

    // The same bytes at one moment: in one read, and one byte a read.
    std::vector<Piece> whole{{all, 0, 0}}, bytes;
    for (char c : all) bytes.push_back({std::string(1, c), 0, 0});
    if (!Same(Decode(whole, kind), Decode(bytes, kind))) std::abort();

    // The same input read afresh as a hostile sequence after other bytes.
    vora::fuzz::FuzzInput again(data, size);
    CheckHostile(again, kind);
    return 0;
}
