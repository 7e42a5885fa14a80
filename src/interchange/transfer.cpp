#include "interchange/transfer.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "datafile/datafile_lock.h"
#include "datafile/design_switch.h"
#include "datafile/record_file.h"
#include "datafile/record_history.h"
#include "datafile/record_journal.h"
#include "datafile/screen_file.h"
#include "platform/files.h"
#include "platform/lock_file.h"
#include "program/program.h"
#include "record_view/field_entry.h"
#include "ui/edit_field.h"
#include "ui/file_picker.h"
#include "ui/file_services.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/note_text.h"

namespace vora {
namespace {

// The widest message that still fits the box on the screen.
constexpr size_t MessageRoom = 76;

bool EndsWithSeparator(std::string_view s) { return !s.empty() && (s.back() == '/' || s.back() == '\\'); }

bool EndsWithIgnoringCase(std::string_view s, std::string_view tail) {
    if (s.size() < tail.size()) return false;
    return ToCapitals(std::string(s.substr(s.size() - tail.size()))) == tail;
}

// The target's base path: an extension of its own files, written by habit
// in a TransferFile, is not part of it.
std::string TargetBase(std::string name) {
    if (EndsWithIgnoringCase(name, ".SCR") || EndsWithIgnoringCase(name, ".QBX")) name.resize(name.size() - 4);
    return name;
}

// The file picker on "*.SCR", started in the remembered transfer directory.
// Returns the picked datafile's path without extension, or "" for none.
std::string PickTarget(Program& p) {
    const std::string startDir = platform::CurrentDirectory();
    if (!p.Transfer.TransferDir.empty()) platform::ChangeDirectory(p.Transfer.TransferDir);
    std::string picked = PickDatafile(p);
    if (!platform::ChangeDirectory(startDir)) {
        std::string path;
        ChangeDirectory(p, "Data Directory: ", path);
    }
    std::erase(picked, ' ');
    if (picked.empty() || EndsWithSeparator(picked)) return {};
    p.Transfer.TransferDir = picked.substr(0, picked.find_last_of("/\\") + 1);
    // A typed name may carry the extension; a listed one never does.
    return TargetBase(picked);
}

std::string TransferringMessage(const std::string& target) {
    const std::string head = "Transferring data to ", tail = ".QBX file";
    std::string name = target;
    const size_t room = MessageRoom - head.size() - tail.size();
    if (name.size() > room) name = "..." + name.substr(name.size() - (room - 3));
    return head + name + tail;
}

// Reads the target's ScreenFile into a table of its own and writes the
// record. Returns its number there; 0 for any file error: a missing,
// unreadable or malformed ScreenFile, a record length of 0, a full
// RecordFile or a failed write.
int WriteToTarget(Program& p, const std::string& target, const std::vector<TransferPair>& pairs) {
    std::string none;
    MessageBox(p, TransferringMessage(target), none, 0, BoxMode::LeaveOpen);
    int written = 0;
    try {
        // The target may be open in other copies: its design is read and its
        // record written holding its lock, so that both belong together, and
        // an interrupted design switch of it is finished first.
        if (!platform::IsRegularFile(target + ".SCR"))
            throw platform::IoError("open", target + ".SCR", "no such datafile", ENOENT);
        platform::LockFile lock;
        DatafileHold hold(lock, target);
        if (!hold.ok()) throw lock.Failure();
        FinishDesignSwitch(target);
        FieldTable fields;
        const std::string screenFile = platform::HostPath(target + ".SCR");
        auto screen = platform::ReadWholeFile(screenFile);
        if (screen && ParseScreenFile(*screen, fields, LoadPurpose::DataEntry) && fields.RecordLength > 0) {
            // Spelled as the ScreenFile is, so that a RecordFile created here
            // is found beside it.
            const std::string base = screenFile.substr(0, screenFile.size() - 4);
            const std::string record = BuildTransferRecord(p.Fields, fields, pairs);
            written = AppendTransferRecord(base, record, lock);
            // Into the open datafile itself: a change Ctrl-U takes back.
            platform::File& open = p.Records.File;
            if (written > 0 && open.IsOpen() && static_cast<int>(record.size()) == p.Fields.RecordLength &&
                platform::IdentityOf(base + ".QBX") == open.Identity())
                RecordRun(p, written, std::string(record.size(), ' '), record, written, written + 1);
        }
    } catch (const platform::IoError& e) {
        NoteFailure(p, e);
        written = 0;
    }
    CloseWindow(p);
    return written;
}

std::string NoteFor(const TransferMap& map, const std::string& file) {
    std::string note;
    if (map.IgnoredPairs > 0) note = "only the first " + std::to_string(map.Pairs.size()) + " pairs used, one per field";
    if (map.Unmapped > 0) {
        if (!note.empty()) note += "; ";
        note += std::to_string(map.Unmapped) + " characters not in code page 437 read as \"?\"";
    }
    return note.empty() ? note : file + ": " + note;
}

// The open datafile is counted again, since the target may be the open
// datafile itself. A new record on screen stays the new record, so that
// saving it later adds it rather than overwriting the transferred copy.
void RefreshOpenDatafile(Program& p) {
    RecordState& r = p.Records;
    if (!r.File.IsOpen()) return;
    const bool onNewRecord = r.CurrentRecord == r.NextRecordNumber;
    try {
        CountRecords(p);
    } catch (const platform::IoError&) {
        return;  // the count stays; the next record access meets the error and tells it
    }
    r.Cache.First = r.Cache.Last = 0;
    r.Cache.Bytes.clear();
    if (onNewRecord) r.CurrentRecord = r.NextRecordNumber;
    PutText(p, 25, 73, "       ", p.Settings.TextAttr);
    PutText(p, 25, 73, " " + std::to_string(r.CurrentRecord), p.Settings.TextAttr);
}

// A note on the prompt row: it needs no key, and the next field's prompt
// replaces it.
void ShowNote(Program& p, std::string note) {
    if (note.empty()) return;
    if (note.size() > 79) note.resize(79);
    PutText(p, 23, 1, p.Settings.Blanks79, p.Settings.TextAttr);
    PutText(p, 23, 1, note, p.Settings.HighlightAttr);
}

Next RunTransfer(Program& p, TransferMode mode) {
    ChangeStep step(p, "record # transferred");
    const TransferResult result = TransferRecord(p, mode);
    RefreshOpenDatafile(p);
    EnterFirstField(p);
    ShowNote(p, result.Note);
    if (result.Written)
        StatusNoteForNextKey(p, NoteNaming("Sent to ", SplitPath(result.Target).Base,
                                           " as record " + std::to_string(result.Record)));
    return Next::Stay;
}

}  // namespace

std::vector<TransferPair> PairsByName(const FieldTable& source) {
    std::vector<TransferPair> pairs;
    for (const FieldDef& f : source.Fields()) pairs.push_back({f.Name, f.Name});
    return pairs;
}

std::string BuildTransferRecord(const FieldTable& source, const FieldTable& target,
                                const std::vector<TransferPair>& pairs) {
    // Each pair's target field; the last of several of that name.
    std::vector<int> targetOf(pairs.size(), 0);
    for (size_t k = 0; k < pairs.size(); ++k)
        for (int j = 1; j <= target.FieldCount; ++j)
            if (SameFieldName(target.At(j).Name, pairs[k].Target)) targetOf[k] = j;

    std::vector<const std::string*> chosen(static_cast<size_t>(target.FieldCount) + 1, nullptr);
    for (int s = 1; s <= source.FieldCount; ++s)
        for (size_t k = 0; k < pairs.size(); ++k)
            if (targetOf[k] > 0 && SameFieldName(source.At(s).Name, pairs[k].Source))
                chosen[static_cast<size_t>(targetOf[k])] = &source.At(s).Value;

    std::string record;
    record.reserve(static_cast<size_t>(std::max(target.RecordLength, 0)));
    for (int j = 1; j <= target.FieldCount; ++j) {
        const size_t width = static_cast<size_t>(std::max(target.At(j).Width, 0));
        std::string value = chosen[static_cast<size_t>(j)] ? *chosen[static_cast<size_t>(j)] : std::string{};
        value.resize(width, ' ');
        record += value;
    }
    return record;
}

int AppendTransferRecord(const std::string& base, std::string_view record, platform::LockFile& lock) {
    const int L = static_cast<int>(record.size());
    if (L <= 0) return 0;
    DatafileHold hold(lock, base);  // the datafile may be open in another copy
    if (!hold.ok()) throw lock.Failure();
    const std::string name = base + ".QBX";
    platform::CreateFileIfMissing(name);
    platform::File file(name, platform::File::Mode::ReadWrite);
    ReplayJournal(file, JournalPath(base));
    // Counting just before the write: the blank tail and a partial record go,
    // so the new record lands on a whole-record boundary.
    const int next = CountRecords(file, L, true);
    if (next > MaxRecords) return 0;
    const int64_t offset = static_cast<int64_t>(next - 1) * L;
    try {
        file.WriteAt(offset, record.data(), record.size());
        file.Sync();
    } catch (const platform::IoError&) {
        try {
            if (file.Size() > offset) file.Truncate(offset);
        } catch (const platform::IoError&) {
            // A partial tail is cut off by the next count anyway.
        }
        throw;
    }
    return next;
}

int AppendTransferRecord(const std::string& base, std::string_view record) {
    platform::LockFile lock;
    return AppendTransferRecord(base, record, lock);
}

TransferResult TransferRecord(Program& p, TransferMode mode) {
    TransferResult result;
    bool interactive = mode == TransferMode::Interactive;
    for (;;) {
        std::string target;
        std::vector<TransferPair> pairs;
        std::string note;
        if (!interactive) {
            const std::string file = p.Settings.DatafileName + ".XFR";
            if (!platform::IsRegularFile(file)) {
                interactive = true;
                continue;
            }
            std::optional<TransferMap> map;
            if (auto bytes = platform::ReadWholeFile(file)) map = ParseTransferFile(*bytes, p.Fields.FieldCount);
            if (map) {
                note = NoteFor(*map, SplitPath(file).Base + ".XFR");
                target = TargetBase(map->Target);
                pairs = std::move(map->Pairs);
            }
        } else {
            target = PickTarget(p);
            if (target.empty()) return result;
        }
        if (!target.empty()) {
            if (pairs.empty()) pairs = PairsByName(p.Fields);
            if (const int record = WriteToTarget(p, target, pairs); record > 0) {
                result.Written = true;
                result.Note = std::move(note);
                result.Target = target;
                result.Record = record;
                return result;
            }
        }
        p.Console->Bell();
        interactive = true;
    }
}

Next TransferCommand(Program& p) { return RunTransfer(p, TransferMode::Automatic); }

Next TransferSelectCommand(Program& p) { return RunTransfer(p, TransferMode::Interactive); }

}  // namespace vora
