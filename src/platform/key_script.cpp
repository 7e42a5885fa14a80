/*
 * Reads a key script into a list of steps and turns key pairs back into script names, both from
 * one table of names. The parser walks the text once, takes each braced name or bare character as
 * a step, and stops at the first error with its place in the script. Braced names are looked up
 * through a hash index, while the reverse search walks the sorted table, whose order settles which
 * of several names a pair gets. The table and its index are built on first use and not changed
 * afterwards.
 */
#include "platform/key_script.h"

#include <cctype>
#include <charconv>
#include <map>
#include <optional>
#include <unordered_map>

#include "platform/cp437.h"

namespace vora::platform {
namespace {

// Scan codes of Alt with a letter, A to Z.
constexpr uint8_t AltLetter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

const std::map<std::string, KeyPair, std::less<>>& NamedKeys() {
    static const auto table = [] {
        std::map<std::string, KeyPair, std::less<>> m = {
            {"Enter", {13, 0}}, {"Esc", {27, 0}},    {"Tab", {9, 0}},     {"BS", {8, 0}},
            {"Up", {0, 72}},    {"Down", {0, 80}},   {"Left", {0, 75}},   {"Right", {0, 77}},
            {"Home", {0, 71}},  {"End", {0, 79}},    {"PgUp", {0, 73}},   {"PgDn", {0, 81}},
            {"Ins", {0, 82}},   {"Del", {0, 83}},    {"C-Left", {0, 115}}, {"C-Right", {0, 116}},
            {"C-Home", {0, 119}}, {"C-End", {0, 117}},
        };
        // The F-key codes run in blocks of ten: F1 is 59, S-F1 84, C-F1 94 and A-F1 104, so C-F10
        // comes out as 93 + 10 = 103.
        for (int i = 1; i <= 10; ++i) {
            auto n = std::to_string(i);
            m["F" + n] = {0, static_cast<uint8_t>(58 + i)};
            m["S-F" + n] = {0, static_cast<uint8_t>(83 + i)};
            m["C-F" + n] = {0, static_cast<uint8_t>(93 + i)};
            m["A-F" + n] = {0, static_cast<uint8_t>(103 + i)};
        }
        // C-A to C-Z become 1 to 26, so C-H, C-I and C-M share their pairs with BS, Tab and Enter;
        // KeyName has to choose between them.
        for (int i = 0; i < 26; ++i) {
            std::string letter(1, static_cast<char>('A' + i));
            m["A-" + letter] = {0, AltLetter[i]};
            m["C-" + letter] = {static_cast<uint8_t>(i + 1), 0};
        }
        for (int d = 0; d <= 9; ++d) {
            // Alt-1 ... Alt-9 are 120 ... 128, Alt-0 is 129.
            m["A-" + std::to_string(d)] = {0, static_cast<uint8_t>(d == 0 ? 129 : 119 + d)};
        }
        return m;
    }();
    return table;
}

// Reads exactly `count` integers with optional spaces around them. Text left over, a missing
// number or one too large for int gives false, and `out` may then be only partly filled, so
// callers must test the result before they look at the values.
bool ParseInts(std::string_view text, int* out, int count) {
    for (int i = 0; i < count; ++i) {
        while (!text.empty() && text[0] == ' ') text.remove_prefix(1);
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out[i]);
        if (ec != std::errc() || ptr == text.data()) return false;
        text.remove_prefix(static_cast<size_t>(ptr - text.data()));
    }
    while (!text.empty() && text[0] == ' ') text.remove_prefix(1);
    return text.empty();
}

// The names by hash: a long script names a key at nearly every step.
const std::unordered_map<std::string_view, KeyPair>& KeysByName() {
    static const auto index = [] {
        // The keys are views of the strings held in the NamedKeys table, not copies. They stay
        // valid because that table is static and its entries are neither erased nor moved.
        std::unordered_map<std::string_view, KeyPair> m;
        for (const auto& [name, pair] : NamedKeys()) m.emplace(name, pair);
        return m;
    }();
    return index;
}

}  // namespace

// On failure `steps` keeps what was read before the error; on success `error` is left untouched.
bool ParseKeyScript(std::string_view script, std::vector<ScriptStep>& steps, ScriptError& error) {
    steps.clear();
    std::optional<ScriptError> ahead;  // where an {Ahead} still waits for its key
    size_t i = 0;
    int line = 1, column = 1;
    auto fail = [&](size_t pos, int ln, int col, std::string msg) {
        error = {pos, ln, col, std::move(msg)};
        return false;
    };
    while (i < script.size()) {
        char c = script[i];
        // Line breaks make no step, so a script can be wrapped freely, even between {Ahead} and
        // its key; the Enter key must be written {Enter}.
        if (c == '\n') {
            ++i;
            ++line;
            column = 1;
            continue;
        }
        if (c == '\r') {
            ++i;
            continue;
        }
        if (c == '{') {
            // This must come before the search for "}", or a doubled brace would be read as the
            // start of a name.
            if (i + 1 < script.size() && script[i + 1] == '{') {
                steps.push_back({ScriptStep::Kind::Key, {'{', 0}});
                ahead.reset();
                i += 2;
                column += 2;
                continue;
            }
            // A name ends at its "}" on the same line (looked for only that far,
            // so that a long script is read in one pass).
            size_t close = script.find('}', i + 1);
            if (close == std::string_view::npos) return fail(i, line, column, "unclosed \"{\"");
            std::string_view name = script.substr(i + 1, close - i - 1);
            if (name.find('\n') != std::string_view::npos) return fail(i, line, column, "unclosed \"{\"");
            ScriptStep step;
            if (auto it = KeysByName().find(name); it != KeysByName().end()) {
                step.Key = it->second;
            } else if (name == "Snap") {
                step.Kind = ScriptStep::Kind::Snap;
            } else if (name == "Ahead") {
                if (ahead) return fail(i, line, column, "{Ahead} must be followed by a key");
                step.Kind = ScriptStep::Kind::Ahead;
                // Remembers where this {Ahead} stands, so that a missing key is reported there and
                // not at the later step or the end of the script.
                ahead = ScriptError{i, line, column, {}};
            } else if (name.substr(0, 5) == "Wait ") {
                int v[1];
                if (!ParseInts(name.substr(5), v, 1) || v[0] < 0) return fail(i, line, column, "bad {Wait N}");
                step.Kind = ScriptStep::Kind::Wait;
                step.A = v[0];
            } else if (name.substr(0, 6) == "Mouse ") {
                int v[3];
                // ParseInts comes first, so the range checks read `v` only once all three numbers
                // are set. Rows and columns count from 1 here.
                if (!ParseInts(name.substr(6), v, 3) || v[0] < 1 || v[0] > 25 || v[1] < 1 || v[1] > 80 || v[2] < 0 ||
                    v[2] > 3)
                    return fail(i, line, column, "bad {Mouse ROW COL BUTTONS}");
                step.Kind = ScriptStep::Kind::Mouse;
                step.A = v[0];
                step.B = v[1];
                step.C = v[2];
            } else {
                return fail(i, line, column, "unknown key name {" + std::string(name) + "}");
            }
            // A step just read settles a waiting {Ahead}: a key fulfils it, while Snap, Wait or
            // Mouse is an error and is not added.
            if (ahead && step.Kind != ScriptStep::Kind::Ahead) {
                if (step.Kind != ScriptStep::Kind::Key)
                    return fail(ahead->Position, ahead->Line, ahead->Column, "{Ahead} must be followed by a key");
                ahead.reset();
            }
            steps.push_back(step);
            // For "{F1}" at offset 0, `close` is 3, so both the column and the offset move on by
            // 4.
            column += static_cast<int>(close - i + 1);
            i = close + 1;
            continue;
        }
        char32_t cp = 0;
        size_t used = DecodeUtf8(script.substr(i), cp);
        uint8_t code;
        // A byte that does not decode as UTF-8 is taken as a code page 437 code itself, one byte
        // at a time.
        if (used == 0) {
            code = static_cast<uint8_t>(c);
            used = 1;
        } else {
            auto mapped = UnicodeToCp437(cp);
            if (!mapped) return fail(i, line, column, "character without a code page 437 code");
            code = *mapped;
        }
        // A symbol such as "¶" is typed text, as a terminal delivers it; the
        // control byte of the same code (or its name, {C-T}) is the control key.
        const bool symbol = code < 32 && cp >= 0x80;
        // "¶" has code 20 and gives {0, 0, 20}, whereas {C-T} gives {20, 0}.
        steps.push_back({ScriptStep::Kind::Key, symbol ? KeyPair{0, 0, code} : KeyPair{code, 0}});
        ahead.reset();
        i += used;
        // Columns count characters while `i` counts bytes: a two-byte "é" moves `i` by 2 but the
        // column by 1.
        ++column;
    }
    if (ahead) return fail(ahead->Position, ahead->Line, ahead->Column, "{Ahead} must be followed by a key");
    return true;
}

std::string KeyName(KeyPair key) {
    // Has to be tested first: a symbol's other two fields are 0, so the code below would lose its
    // character.
    if (key.Symbol != 0) return Cp437ToUtf8(std::string(1, static_cast<char>(key.Symbol)));
    // Enter, Tab and BS are also control codes: the plain name wins.
    std::string found;
    // For {13, 0} the sorted walk meets "C-M" first and "Enter" then replaces it; for {8, 0} "BS"
    // comes first and "C-H" does not displace it.
    for (const auto& [name, pair] : NamedKeys())
        if (pair == key && (found.empty() || found.rfind("C-", 0) == 0)) found = name;
    if (!found.empty()) return "{" + found + "}";
    // Doubled, as ParseKeyScript expects a literal brace.
    if (key.First == '{' && key.Second == 0) return "{{";
    if (key.First != 0) return Cp437ToUtf8(std::string(1, static_cast<char>(key.First)));
    // For display only: ParseKeyScript knows no name of this form.
    return "{0," + std::to_string(key.Second) + "}";
}

}  // namespace vora::platform
