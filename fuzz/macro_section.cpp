// Any bytes as a ScreenFile, and ScreenFiles the program writes with
// macros: storing a macro and deleting one keep every field as it was and
// change the macro table just so (stored: appended; deleted: every macro of
// that key gone, the others in their order, the file's length kept); and
// playing any macro of the table ends or yields keys, never a stored hot key.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "datafile/screen_file.h"
#include "designer/design_files.h"
#include "fuzz_input.h"
#include "macros/macro_hooks.h"
#include "macros/macro_store.h"
#include "platform/headless_console.h"
#include "program/program.h"
#include "ui/keys.h"

namespace {

using vora::fuzz::FuzzInput;
using Macros = std::vector<std::pair<uint8_t, std::string>>;

Macros MacrosOf(const vora::FieldTable& t) {
    Macros m;
    for (int k = 1; k <= t.MacroCount; ++k) m.emplace_back(t.MacroKey[static_cast<size_t>(k)], t.MacroText[static_cast<size_t>(k)]);
    return m;
}

bool SameFields(const vora::FieldTable& a, const vora::FieldTable& b) {
    if (a.FieldCount != b.FieldCount || a.HasHeaderRecord != b.HasHeaderRecord) return false;
    if (a.Header.Text != b.Header.Text || a.Header.Row != b.Header.Row || a.Header.Column != b.Header.Column)
        return false;
    for (int i = 1; i <= a.FieldCount; ++i) {
        const vora::FieldDef& x = a.At(i);
        const vora::FieldDef& y = b.At(i);
        if (x.Name != y.Name || x.Width != y.Width || x.Row != y.Row || x.Column != y.Column || x.Prompt != y.Prompt)
            return false;
    }
    return a.ReportList == b.ReportList && a.TotalList == b.TotalList && a.DefaultList == b.DefaultList;
}

// Keys as the recorder stores them: no byte that ends a line or the file.
std::string Keys(FuzzInput& in) {
    std::string keys = in.String(12);
    for (char& c : keys)
        if (!vora::SafeMacroBytes(std::string_view(&c, 1))) c = 'k';
    return keys;
}

// A hot key the recorder takes: its code safe in a line, not the recorder's
// own key, not the mark of a deleted entry.
uint8_t HotKey(FuzzInput& in) {
    static const uint8_t kCodes[] = {16, 30, 59, 104, 120, 0, 200, 255};
    const uint8_t b = in.Byte();
    const uint8_t code = b < 128 ? kCodes[b % 8] : b;
    const char c = static_cast<char>(code);
    if (!vora::SafeMacroBytes(std::string_view(&c, 1)) || code == vora::DeletedMacroKey || code == vora::key::CtrlF9) return 16;
    return code;
}

bool AllFF(const std::string& s) { return s.find_first_not_of('\xFF') == std::string::npos; }

// A design the designer could save, with a few macros.
std::string WrittenScreenFile(FuzzInput& in) {
    vora::FieldTable t;
    const int n = in.Int(1, 5);
    t.Resize(n);
    t.FieldCount = n;
    t.Header.Row = t.Header.Column = 1;
    t.Header.Text = vora::SafeText(in.String(8));
    for (vora::FieldDef& f : t.Fields()) {
        f.Name = vora::SafeText(in.String(8));
        f.Width = in.Int(0, 30);
        f.Row = in.Int(1, 24);
        f.Column = in.Int(1, 80);
        f.Prompt = vora::SafeText(in.String(6));
    }
    t.MacroCount = in.Int(0, vora::MaxDatafileMacros);
    for (int k = 1; k <= t.MacroCount; ++k) {
        t.MacroKey[static_cast<size_t>(k)] = HotKey(in);
        t.MacroText[static_cast<size_t>(k)] = Keys(in);
    }
    return vora::ScreenFileText(t);
}

void Play(const vora::FieldTable& table, int k) {
    vora::platform::HeadlessConsole console({}, nullptr, nullptr, false);
    vora::Program p(console);
    p.Fields = table;
    p.Macros.Playing = true;
    p.Macros.PlayText = table.MacroText[static_cast<size_t>(k)];
    for (int n = 0; n < 4096; ++n) {
        const std::optional<vora::KeyPair> key = vora::TakeMacroKey(p);
        if (!key) {
            FUZZ_CHECK(!p.Macros.Playing);
            return;
        }
        // A lone NUL at the end of a macro plays as key 0, which no hot key is.
        if (key->First == 0 && key->Second != 0) FUZZ_CHECK(vora::FindMacro(p.Fields, key->Second) == 0);
        if (!p.Macros.Playing) return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const bool written = in.Bool();
    const uint8_t code = HotKey(in);
    const std::string keys = Keys(in);
    const std::string bytes = written ? WrittenScreenFile(in) : std::string(in.Rest());
    vora::FieldTable before;
    if (!vora::ParseScreenFile(bytes, before, vora::LoadPurpose::DataEntry)) return 0;
    const long from = vora::MacroSectionOffset(bytes, before.FieldCount);
    const Macros macros = MacrosOf(before);

    const std::string buffer = std::string{'\0', static_cast<char>(code)} + keys;
    const std::string stored = vora::WithMacroStored(bytes, from, buffer);
    vora::FieldTable after;
    const bool storedOk = vora::ParseScreenFile(stored, after, vora::LoadPurpose::DataEntry) && SameFields(before, after);
    if (written) {
        FUZZ_CHECK(storedOk);
        Macros want = macros;
        want.emplace_back(code, AllFF(keys) ? "\xFF\xFF\xFF" : keys);  // as the reader keeps it
        if (want.size() > vora::MaxDatafileMacros) want.erase(want.end() - 2);  // the last entry is written over
        FUZZ_CHECK(MacrosOf(after) == want);
    }

    int removed = 0;
    const std::string deleted = vora::WithMacroDeleted(bytes, from, code, removed);
    FUZZ_CHECK(deleted.size() == bytes.size());
    vora::FieldTable rest;
    const bool deletedOk = vora::ParseScreenFile(deleted, rest, vora::LoadPurpose::DataEntry) && SameFields(before, rest);
    if (written) {
        FUZZ_CHECK(deletedOk && vora::FindMacro(rest, code) == 0);
        Macros want;
        for (const auto& m : macros)
            if (m.first != code) want.push_back(m);
        FUZZ_CHECK(MacrosOf(rest) == want && removed == static_cast<int>(macros.size() - want.size()));
    }

    for (int k = 1; k <= before.MacroCount; ++k) Play(before, k);
    return 0;
}
