#include "macros/macro_hooks.h"

#include "macros/macro_store.h"
#include "program/program.h"
#include "ui/keys.h"
#include "ui/message_box.h"

namespace vora {
namespace {

constexpr KeyPair kRecordKey = Ext(key::CtrlF9);

void StartPlaying(MacroState& m, const std::string& keys) {
    m.playText = keys;
    m.playPos = 0;
    m.Playing = !keys.empty();
    m.StoppedByEsc = false;
}

// Why a key cannot be a hot key, or nullptr. A hot key's codes stand in the
// macro's line; Ctrl-F9 as a hot key would keep the recorder from ever
// starting again, and 254 marks a deleted entry.
bool UsableHotKey(std::string_view hotKey) {
    if (!SafeMacroBytes(hotKey.substr(0, 1)) || !SafeMacroBytes(hotKey.substr(1))) return false;
    if (hotKey[0] != '\0') return true;
    const auto code = static_cast<uint8_t>(hotKey[1]);
    // (0, 0) is no key: it is what a typed symbol such as "¶" shows there.
    return code != 0 && code != key::CtrlF9 && code != kDeletedMacroKey;
}

void Cancel(Program& p) {
    MacroState& m = p.macros;
    m.Recording = false;
    m.MacroBuffer.clear();
    m.description.clear();
    m.replacing = false;
}

bool Catalogued(std::string_view hotKey) { return hotKey.size() >= 2 && hotKey[0] == '\0' && hotKey[1] != '\0'; }

// Ctrl-F9 with no recording running: the hot key, the overwrite question
// for a key in use, and the description; then the recording is on.
void StartRecording(Program& p) {
    MacroState& m = p.macros;
    m.Recording = true;
    m.MacroBuffer.clear();
    std::string hotKey;
    MessageBox(p, " Hold the ALT key and Press a Macro key ", hotKey, 0, BoxMode::Normal, BoxKeys::Recorder);
    if (hotKey.empty() || hotKey == "\x1B") return Cancel(p);
    if (hotKey.size() < 2 || !UsableHotKey(hotKey)) {
        // No safe line can hold this key: refused, as with Esc, with a beep.
        p.console->Bell();
        return Cancel(p);
    }
    m.MacroBuffer = hotKey;
    if (hotKey[0] == '\0') {
        const auto code = static_cast<uint8_t>(hotKey[1]);
        if (FindMacro(p.fields, code) != 0) {
            std::string answer = "N";
            MessageBox(p, " A macro is assigned to this key - Write over ? (y/N)", answer, 1, BoxMode::Capitals,
                       BoxKeys::Recorder);
            if (answer != "Y") return Cancel(p);
            // The old macro goes when the new one is stored, in the same rewrite.
            m.replacing = true;
        }
    }
    // Nothing is written until the recording ends, so a recording cut off
    // (a kill, a power cut) leaves no description of a macro that is not there.
    if (Catalogued(hotKey)) m.description = AskMacroDescription(p);
}

// Ctrl-F9 while recording: the macro and its description are stored; with
// no keys recorded nothing is stored (a macro written over is removed), and
// a note says so.
void EndRecording(Program& p) {
    MacroState& m = p.macros;
    const std::string hotKey = m.MacroBuffer.substr(0, 2);
    if (m.MacroBuffer.size() >= 3) {
        if (StoreMacro(p, m.replacing)) CatalogueMacro(p, hotKey, m.description);
    } else if (m.replacing) {
        const auto code = static_cast<uint8_t>(hotKey[1]);
        if (DeleteMacro(p, code))
            StatusNoteForNextKey(p, "No keys recorded: the macro on " + MacroKeyName(code) + " was removed");
    } else {
        StatusNoteForNextKey(p, "No macro stored: no keys were recorded");
    }
    m.Recording = false;
    m.MacroBuffer.clear();
    m.description.clear();
    m.replacing = false;
}

}  // namespace

std::optional<platform::KeyPair> TakeMacroKey(Program& p) {
    MacroState& m = p.macros;
    if (!m.Playing) return std::nullopt;
    KeyPair key{};
    // A chain of macros that each begin with another's hot key yields no
    // key; past one jump for every entry it is a loop, and playback ends.
    for (int jumps = 0;; ++jumps) {
        if (m.playPos >= m.playText.size()) {
            m.Playing = false;
            return std::nullopt;
        }
        const auto c = static_cast<uint8_t>(m.playText[m.playPos++]);
        if (c == key::EnterInLoop) {
            key = Char(key::Enter);
        } else if (c == 0 && m.playPos < m.playText.size()) {
            key = Ext(static_cast<uint8_t>(m.playText[m.playPos++]));
            if (const int k = FindMacro(p.fields, key.second); k != 0) {
                if (jumps > MaxDatafileMacros) {
                    m.Playing = false;
                    return std::nullopt;
                }
                m.playText = p.fields.MacroText[k];
                m.playPos = 0;
                continue;
            }
        } else {
            key = Char(c);
        }
        break;
    }
    if (m.playPos >= m.playText.size()) m.Playing = false;
    // Keys typed while a macro plays are thrown away; Esc stops it.
    if (p.console->KeyWaiting()) {
        if (auto typed = p.console->ReadKey(0); typed && typed->first == key::Esc) {
            m.Playing = false;
            m.StoppedByEsc = true;
        }
    }
    return key;
}

bool HandKeyToMacros(Program& p, platform::KeyPair key) {
    MacroState& m = p.macros;
    if (key.symbol != 0) {
        if (!m.Recording) return true;
        // A macro keeps a symbol as its code, which plays back as the control
        // key of that code (20 as Ctrl-T): not recorded and not acted on.
        p.console->Bell();
        return false;
    }
    if (key.first == 0) {
        if (const int k = FindMacro(p.fields, key.second); k != 0) {
            StartPlaying(m, p.fields.MacroText[k]);
            return true;
        }
    }
    if (m.Recording && key == kRecordKey) {
        EndRecording(p);
        return true;
    }
    if (m.Recording) {
        const std::string form = MacroForm(key);
        if (!SafeMacroBytes(form) || key == Char(key::EnterInLoop)) {
            // Its stored form would break the macro's line (or, for a typed
            // character 250, play back as Enter): not recorded and not acted
            // on, so that playback does what the recording did.
            p.console->Bell();
            return false;
        }
        m.MacroBuffer += form;
        return true;
    }
    if (key == kRecordKey) StartRecording(p);
    return true;
}

void PauseOrResumeMacro(Program& p) {
    MacroState& m = p.macros;
    if (m.Playing) {
        m.pausedText = m.playText;
        m.pausedPos = m.playPos;
        m.Paused = true;
        m.Playing = false;
    } else if (m.Paused) {
        m.playText = std::move(m.pausedText);
        m.playPos = m.pausedPos;
        m.Playing = m.playPos < m.playText.size();
        m.Paused = false;
        m.pausedText.clear();
    }
}

}  // namespace vora
