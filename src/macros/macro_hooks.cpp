#include "macros/macro_hooks.h"

#include "app/program.h"

namespace vora {

std::optional<platform::KeyPair> TakeMacroKey(Program& p) {
    MacroState& m = p.macros;
    if (!m.Playing) return std::nullopt;
    if (m.playPos >= m.playText.size()) {
        m.Playing = false;
        return std::nullopt;
    }
    auto c = static_cast<uint8_t>(m.playText[m.playPos++]);
    platform::KeyPair key{c, 0};
    if (c == 250) {
        key = {13, 0};
    } else if (c == 0 && m.playPos < m.playText.size()) {
        key = {0, static_cast<uint8_t>(m.playText[m.playPos++])};
    }
    if (m.playPos >= m.playText.size()) m.Playing = false;
    return key;
}

void HandKeyToMacros(Program&, platform::KeyPair) {}

}  // namespace vora
