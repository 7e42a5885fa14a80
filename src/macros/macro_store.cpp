#include "macros/macro_store.h"

#include <algorithm>

#include "datafile/datafile_lock.h"
#include "datafile/record_file.h"
#include "datafile/screen_file.h"
#include "platform/files.h"
#include "platform/lock_file.h"
#include "program/program.h"
#include "ui/edit_field.h"
#include "ui/file_services.h"
#include "ui/message_box.h"
#include "ui/note_text.h"

namespace vora {
namespace {

constexpr char EndMark = '\x1A';
constexpr size_t IdentityBytes = 22;  // datafile name, key name and code

std::string ScreenFileName(const Program& p) { return p.Settings.DatafileName + ".SCR"; }

// A message box of the recorder: its keys are not recorded or played.
void Tell(Program& p, std::string_view message) {
    std::string answer;
    MessageBox(p, message, answer, 0, BoxMode::Normal, BoxKeys::Recorder);
}

bool SameFields(const FieldTable& a, const FieldTable& b) {
    if (a.FieldCount != b.FieldCount || a.HasHeaderRecord != b.HasHeaderRecord) return false;
    if (a.Header.Text != b.Header.Text || a.Header.Row != b.Header.Row || a.Header.Column != b.Header.Column)
        return false;
    for (int i = 1; i <= a.FieldCount; ++i) {
        const FieldDef& x = a.At(i);
        const FieldDef& y = b.At(i);
        if (x.Name != y.Name || x.Width != y.Width || x.Row != y.Row || x.Column != y.Column || x.Prompt != y.Prompt)
            return false;
    }
    return true;
}

// Rewrites the ScreenFile with `change` applied to its bytes, whole and in
// one step (an interruption leaves the old file or the new one). `check`
// is asked of the new file as it will load; the fields must load as before.
template <typename Change, typename Check>
bool RewriteScreenFile(Program& p, Change change, Check check) {
    const std::string name = ScreenFileName(p);
    // Read and written while no other copy writes the datafile: a design
    // saved in between would be put back in its old layout.
    DatafileHold hold(p);
    if (!hold.ok()) {
        Tell(p, " Disk/File Error ");
        return false;
    }
    auto bytes = platform::ReadWholeFile(name);
    if (!bytes) {
        Tell(p, " Disk/File Error ");
        return false;
    }
    FieldTable before, after;
    const bool parsed = ParseScreenFile(*bytes, before, LoadPurpose::DataEntry);
    const std::string changed = change(*bytes, MacroSectionOffset(*bytes, before.FieldCount));
    if (!parsed || !ParseScreenFile(changed, after, LoadPurpose::DataEntry) || !SameFields(before, after) ||
        !check(after)) {
        // A ScreenFile whose fields would not survive the edit is left alone.
        Tell(p, " Disk/File Error ");
        return false;
    }
    try {
        platform::WriteFileAtomic(name, changed);
    } catch (const platform::IoError& e) {
        NoteFailure(p, e);
        Tell(p, "Disk space or Write error");
        return false;
    }
    return true;
}

std::string Padded(std::string s, size_t width) {
    s.resize(width, ' ');
    return s;
}

bool FreeRecord(std::string_view record) {
    const std::string_view id = record.substr(0, std::min(record.size(), IdentityBytes));
    return std::all_of(id.begin(), id.end(), [](char c) { return c == ' '; }) ||
           std::all_of(id.begin(), id.end(), [](char c) { return c == '\0'; });
}

}  // namespace

std::string MacroForm(platform::KeyPair key) {
    if (key.First == 0) return std::string{'\0', static_cast<char>(key.Second)};
    if (key.First == key::Enter) return std::string(1, static_cast<char>(key::EnterInLoop));
    return std::string(1, static_cast<char>(key.First));
}

bool SafeMacroBytes(std::string_view form) {
    for (char c : form)
        if (c == '\r' || c == '\n' || c == EndMark) return false;
    return true;
}

int FindMacro(const FieldTable& t, uint8_t code) {
    for (int k = 1; k <= t.MacroCount; ++k)
        if (t.MacroKey[k] == code) return k;
    return 0;
}

std::string WithMacroStored(std::string bytes, long from, std::string_view buffer) {
    bytes += EndMark;
    const size_t start = static_cast<size_t>(std::clamp<long>(from, 0, static_cast<long>(bytes.size())));
    const size_t at = bytes.find(EndMark, start);
    std::string line(buffer);
    line += "\r\n";
    if (at + line.size() >= bytes.size()) {
        bytes.resize(at);
        bytes += line;
        bytes += EndMark;
    } else {
        bytes.replace(at, line.size(), line);
        // An end mark right after the line, so that bytes left after the old
        // end mark are never read as macro lines.
        bytes[at + line.size()] = EndMark;
    }
    return bytes;
}

std::string WithMacroDeleted(std::string bytes, long from, uint8_t code, int& removed) {
    removed = 0;
    const size_t size = bytes.size();
    size_t i = static_cast<size_t>(std::clamp<long>(from, 0, static_cast<long>(size)));
    // Every byte value may stand in a macro's keys; only the end mark ends the section.
    for (; i + 1 < bytes.size() && bytes[i] != EndMark; ++i) {
        if (bytes[i] != '\0' || static_cast<uint8_t>(bytes[i + 1]) != code) continue;
        if (i == 0 || (bytes[i - 1] != '\n' && bytes[i - 1] != EndMark)) continue;
        size_t end = i + 2;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != EndMark) ++end;
        if (end < bytes.size() && bytes[end] == '\n') ++end;
        bytes.erase(i, end - i);
        ++removed;
        --i;  // the line moved here is looked at next
    }
    bytes.resize(size, EndMark);
    return bytes;
}

bool StoreMacro(Program& p, bool replacing) {
    MacroState& m = p.Macros;
    const std::string buffer = m.MacroBuffer;
    if (buffer.size() < 2) return false;
    const bool extended = buffer[0] == '\0';
    const auto code = static_cast<uint8_t>(extended ? buffer[1] : buffer[0]);
    const std::string keys = buffer.substr(extended ? 2 : 1);
    const bool stored = RewriteScreenFile(
        p,
        [&](const std::string& bytes, long from) {
            int removed = 0;
            return WithMacroStored(replacing ? WithMacroDeleted(bytes, from, code, removed) : bytes, from, buffer);
        },
        [&](const FieldTable& t) {
            // A plain hot key's line is kept but never loaded, as it never plays.
            if (!extended) return true;
            for (int k = t.MacroCount; k >= 1; --k)
                if (t.MacroKey[k] == code) return true;
            return false;
        });
    if (!stored || !extended) return stored;
    // Only extended hot keys are looked up; a plain one in the table would
    // answer to the extended key of the same code.
    FieldTable& t = p.Fields;
    for (int k = 1; replacing && k <= t.MacroCount; ++k) {
        if (t.MacroKey[k] != code) continue;
        t.MacroKey[k] = DeletedMacroKey;  // as DeleteMacro leaves it
        t.MacroText[k].clear();
    }
    int slot = 0;
    if (t.MacroCount < MaxDatafileMacros) {
        slot = ++t.MacroCount;
    } else {
        slot = FindMacro(t, DeletedMacroKey);
        if (slot == 0) slot = MaxDatafileMacros;
    }
    t.MacroKey[slot] = code;
    t.MacroText[slot] = keys;
    return true;
}

bool DeleteMacro(Program& p, uint8_t code) {
    const bool deleted = RewriteScreenFile(
        p,
        [&](const std::string& bytes, long from) {
            int removed = 0;
            return WithMacroDeleted(bytes, from, code, removed);
        },
        [&](const FieldTable& t) { return FindMacro(t, code) == 0; });
    if (!deleted) return false;
    FieldTable& t = p.Fields;
    for (int k = 1; k <= t.MacroCount; ++k) {
        if (t.MacroKey[k] != code) continue;
        t.MacroKey[k] = DeletedMacroKey;  // the entry keeps its place in the count
        t.MacroText[k].clear();
    }
    return true;
}

std::string MacroKeyName(int s) {
    static const char Letters[] = "QWERTYUIOP////ASDFGHJKL/////ZXCVBNM";
    if (s >= 16 && s <= 50) return std::string("ALT-") + Letters[s - 16];
    if (s >= 59 && s <= 68) return "F" + std::to_string(s - 58);
    if (s >= 84 && s <= 93) return "SHIFT-F" + std::to_string(s - 83);
    if (s >= 94 && s <= 103) return "CTRL-F" + std::to_string(s - 93);
    if (s >= 104 && s <= 113) return "ALT-F" + std::to_string(s - 103);
    if (s >= 120 && s <= 131) return "ALT-" + std::to_string((s - 119) % 10);
    return "";
}

std::string CatalogueRecord(std::string_view datafile, int code, std::string_view description) {
    std::string record = Padded(std::string(datafile.substr(0, 8)), 8);
    record += Padded(MacroKeyName(code), 10);
    record += Padded(" " + std::to_string(code), 4);
    record += std::string(description.substr(0, CatalogueRecordSize - IdentityBytes));
    return Padded(record, CatalogueRecordSize);
}

std::string WithCatalogueRecord(std::string bytes, std::string_view record) {
    const size_t n = CatalogueRecordSize;
    if (bytes.size() < n) return std::string(record);
    const size_t count = (bytes.size() + n - 1) / n;
    size_t after = 0;  // the record number after the last one in use
    for (size_t r = 0; r < count; ++r) {
        const std::string_view rec = std::string_view(bytes).substr(r * n, n);
        if (rec.size() >= IdentityBytes && rec.substr(0, IdentityBytes) == record.substr(0, IdentityBytes)) {
            bytes.replace(r * n, rec.size(), record);
            return bytes;
        }
        if (!FreeRecord(rec)) after = r + 1;
    }
    const size_t at = after * n;
    if (bytes.size() < at + n) bytes.resize(at + n, ' ');
    bytes.replace(at, n, record);
    return bytes;
}

std::string CatalogueDatafileName(const Program& p) {
    std::string name = ToCapitals(SplitPath(p.Settings.DatafileName).Base);
    if (name.size() > 8) name.resize(8);
    return name;
}

std::string AskMacroDescription(Program& p) {
    std::string description;
    MessageBox(p, " Enter description: ", description, 57, BoxMode::Normal, BoxKeys::Recorder);
    return description;
}

void CatalogueMacro(Program& p, std::string_view hotKey, std::string_view description) {
    if (hotKey.size() < 2 || hotKey[0] != '\0' || hotKey[1] == '\0') return;
    const int code = static_cast<uint8_t>(hotKey[1]);
    const std::string record = CatalogueRecord(CatalogueDatafileName(p), code, description);
    // Read and written while no other copy writes it, or one of two macros
    // stored at once would be left out. A catalogue that is there but cannot
    // be read is not written over: its other records would be lost.
    platform::File held;
    bool made = false;
    try {
        // A catalogue made by two copies at once must be one file to lock.
        made = !platform::PathExists(CatalogueName);
        if (made) platform::CreateFileIfMissing(CatalogueName);
        held = platform::HoldNamedFile(CatalogueName);
    } catch (const platform::IoError& e) {
        NoteFailure(p, e);
        Tell(p, " Disk/File Error ");
        return;
    }
    std::string bytes;
    if (platform::PathExists(CatalogueName)) {
        auto read = platform::ReadWholeFile(CatalogueName);
        if (!read) {
            Tell(p, " Disk/File Error ");
            return;
        }
        bytes = std::move(*read);
    }
    try {
        platform::WriteFileAtomic(CatalogueName, WithCatalogueRecord(bytes, record));
    } catch (const platform::IoError& e) {
        // A catalogue made just now for this record is not left behind empty.
        try {
            if (made && bytes.empty() && held.IsOpen() && held.Size() == 0) platform::RemoveFile(CatalogueName);
        } catch (const platform::IoError&) {
            // An empty catalogue left behind reads as one without records: nothing is lost.
        }
        NoteFailure(p, e);
        Tell(p, "Disk space or Write error");
    }
}

}  // namespace vora
