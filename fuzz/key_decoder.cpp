// Any bytes from a terminal, in pieces with arrival times taken from the
// input: the decoder must never crash, give only DOS key pairs, keep
// nothing once the lone-Esc wait is over, and decode the same bytes the
// same way however the terminal's reads cut them.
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
    if (d.kind == DecodedInput::Kind::Key) {
        // Either a character with no scan code or an extended key: 0 and its scan code.
        if ((d.key.first == 0) == (d.key.second == 0)) std::abort();
        if (d.raw.empty()) std::abort();
    }
    if (d.kind == DecodedInput::Kind::Mouse && (d.raw.empty() || d.mouse.button < 0)) std::abort();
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
    now += KeyDecoder::kEscWaitMs;
    d.Tick(now);
    drain();
    if (d.WaitMs(now) != -1) std::abort();  // bytes left over after the wait
    return out;
}

bool Same(const std::vector<DecodedInput>& a, const std::vector<DecodedInput>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || !(a[i].key == b[i].key) || a[i].raw != b[i].raw) return false;
        const auto &m = a[i].mouse, &n = b[i].mouse;
        if (m.kind != n.kind || m.button != n.button || m.row != n.row || m.col != n.col) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vora::fuzz::FuzzInput in(data, size);
    const auto kind = in.Bool() ? vora::platform::TerminalKind::LinuxConsole : vora::platform::TerminalKind::Xterm;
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
    return 0;
}
