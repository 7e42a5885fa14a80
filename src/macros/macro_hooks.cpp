#include "macros/macro_hooks.h"

#include "macros/macro_store.h"
#include "program/program.h"
#include "ui/keys.h"
#include "ui/message_box.h"

namespace vora {
namespace {

constexpr KeyPair RecordKey = Ext(key::CtrlF9);

void StartPlaying(MacroState& m, const std::string& keys) {
    m.PlayText = keys;
    m.PlayPos = 0;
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
    return code != 0 && code != key::CtrlF9 && code != DeletedMacroKey;
}

void Cancel(Program& p) {
    MacroState& m = p.Macros;
    m.Recording = false;
    m.MacroBuffer.clear();
    m.Description.clear();
    m.Replacing = false;
}

bool Catalogued(std::string_view hotKey) { return hotKey.size() >= 2 && hotKey[0] == '\0' && hotKey[1] != '\0'; }

// Ctrl-F9 with no recording running: the hot key, the overwrite question
// for a key in use, and the description; then the recording is on.
void StartRecording(Program& p) {
    MacroState& m = p.Macros;
    m.Recording = true;
    m.MacroBuffer.clear();
    std::string hotKey;
    MessageBox(p, " Hold the ALT key and Press a Macro key ", hotKey, 0, BoxMode::Normal, BoxKeys::Recorder);
    if (hotKey.empty() || hotKey == "\x1B") return Cancel(p);
    if (hotKey.size() < 2 || !UsableHotKey(hotKey)) {
        // No safe line can hold this key: refused, as with Esc, with a beep.
        p.Console->Bell();
        return Cancel(p);
    }
    m.MacroBuffer = hotKey;
    if (hotKey[0] == '\0') {
        const auto code = static_cast<uint8_t>(hotKey[1]);
        if (FindMacro(p.Fields, code) != 0) {
            std::string answer = "N";
            MessageBox(p, " A macro is assigned to this key - Write over ? (y/N)", answer, 1, BoxMode::Capitals,
                       BoxKeys::Recorder);
            if (answer != "Y") return Cancel(p);
            // The old macro goes when the new one is stored, in the same rewrite.
            m.Replacing = true;
        }
    }
    // Nothing is written until the recording ends, so a recording cut off
    // (a kill, a power cut) leaves no description of a macro that is not there.
    if (Catalogued(hotKey)) m.Description = AskMacroDescription(p);
}

// Ctrl-F9 while recording: the macro and its description are stored; with
// no keys recorded nothing is stored (a macro written over is removed), and
// a note says so.
void EndRecording(Program& p) {
    MacroState& m = p.Macros;
    const std::string hotKey = m.MacroBuffer.substr(0, 2);
    if (m.MacroBuffer.size() >= 3) {
        if (StoreMacro(p, m.Replacing)) CatalogueMacro(p, hotKey, m.Description);
    } else if (m.Replacing) {
        const auto code = static_cast<uint8_t>(hotKey[1]);
        if (DeleteMacro(p, code))
            StatusNoteForNextKey(p, "No keys recorded: the macro on " + MacroKeyName(code) + " was removed");
    } else {
        StatusNoteForNextKey(p, "No macro stored: no keys were recorded");
    }
    m.Recording = false;
    m.MacroBuffer.clear();
    m.Description.clear();
    m.Replacing = false;
}

}  // namespace

std::optional<platform::KeyPair> TakeMacroKey(Program& p) {
    MacroState& m = p.Macros;
    if (!m.Playing) return std::nullopt;
    KeyPair key{};
    // A chain of macros that each begin with another's hot key yields no
    // key; past one jump for every entry it is a loop, and playback ends.
    for (int jumps = 0;; ++jumps) {
        if (m.PlayPos >= m.PlayText.size()) {
            m.Playing = false;
            return std::nullopt;
        }
        const auto c = static_cast<uint8_t>(m.PlayText[m.PlayPos++]);
        if (c == key::EnterInLoop) {
            key = Char(key::Enter);
        } else if (c == 0 && m.PlayPos < m.PlayText.size()) {
            key = Ext(static_cast<uint8_t>(m.PlayText[m.PlayPos++]));
            if (const int k = FindMacro(p.Fields, key.Second); k != 0) {
                if (jumps > MaxDatafileMacros) {
                    m.Playing = false;
                    return std::nullopt;
                }
                m.PlayText = p.Fields.MacroText[k];
                m.PlayPos = 0;
                continue;
            }
        } else {
            key = Char(c);
        }
        break;
    }
    if (m.PlayPos >= m.PlayText.size()) m.Playing = false;
    // Keys typed while a macro plays are thrown away; Esc stops it.
    if (p.Console->KeyWaiting()) {
        if (auto typed = p.Console->ReadKey(0); typed && typed->First == key::Esc) {
            m.Playing = false;
            m.StoppedByEsc = true;
        }
    }
    return key;
}

bool HandKeyToMacros(Program& p, platform::KeyPair key) {
    MacroState& m = p.Macros;
    if (key.Symbol != 0) {
        if (!m.Recording) return true;
        // A macro keeps a symbol as its code, which plays back as the control
        // key of that code (20 as Ctrl-T): not recorded and not acted on.
        p.Console->Bell();
        return false;
    }
    if (key.First == 0) {
        if (const int k = FindMacro(p.Fields, key.Second); k != 0) {
            StartPlaying(m, p.Fields.MacroText[k]);
            return true;
        }
    }
    if (m.Recording && key == RecordKey) {
        EndRecording(p);
        return true;
    }
    if (m.Recording) {
        const std::string form = MacroForm(key);
        if (!SafeMacroBytes(form) || key == Char(key::EnterInLoop)) {
            // Its stored form would break the macro's line (or, for a typed
            // character 250, play back as Enter): not recorded and not acted
            // on, so that playback does what the recording did.
            p.Console->Bell();
            return false;
        }
        m.MacroBuffer += form;
        return true;
    }
    if (key == RecordKey) StartRecording(p);
    return true;
}

void PauseOrResumeMacro(Program& p) {
    MacroState& m = p.Macros;
    if (m.Playing) {
        m.PausedText = m.PlayText;
        m.PausedPos = m.PlayPos;
        m.Paused = true;
        m.Playing = false;
    } else if (m.Paused) {
        m.PlayText = std::move(m.PausedText);
        m.PlayPos = m.PausedPos;
        m.Playing = m.PlayPos < m.PlayText.size();
        m.Paused = false;
        m.PausedText.clear();
    }
}

}  // namespace vora
