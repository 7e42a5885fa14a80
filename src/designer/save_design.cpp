#include "designer/save_design.h"

#include <algorithm>
#include <cerrno>

#include "datafile/datafile_lock.h"
#include "datafile/design_switch.h"
#include "datafile/record_file.h"
#include "datafile/record_journal.h"
#include "datafile/screen_file.h"
#include "designer/design_files.h"
#include "designer/restructure.h"
#include "platform/files.h"
#include "platform/lock_file.h"
#include "program/program.h"
#include "ui/file_services.h"
#include "ui/message_box.h"
#include "ui/note_text.h"

namespace vora {
namespace {

// Writes a new file beside the one it replaces; the caller syncs it.
platform::File WriteBeside(const std::string& path, const std::string& bytes, const std::string& replaces) {
    platform::File f(path, platform::File::Mode::CreateNew);
    f.TakeModeOf(replaces);
    f.WriteAt(0, bytes.data(), bytes.size());
    f.StartWriteback(0, static_cast<int64_t>(bytes.size()));
    return f;
}

// The design as stored: the ScreenFile's bytes before its macro lines
// (which begin with a NUL) or its end mark, and the CalcFile. Storing a
// macro leaves it as it is.
// Nullopt when the CalcFile is there but cannot be read.
std::optional<std::string> StoredDesign(const std::string& base, const std::string& screenBytes) {
    const size_t macros = screenBytes.find(std::string_view("\n\0", 2));
    const size_t end = std::min(macros == std::string::npos ? macros : macros + 1, screenBytes.find('\x1A'));
    std::string design = screenBytes.substr(0, end);
    design += '\x1A';
    const std::string calc = DatafilePath(base, FileOfDatafile::Calc);
    if (platform::PathExists(calc)) {
        const auto bytes = platform::ReadWholeFile(calc);
        if (!bytes) return std::nullopt;
        design += *bytes;
    }
    return design;
}

// A file of the datafile as it is now: nullopt when there is none. Throws
// platform::IoError when it is there but cannot be read.
std::optional<std::string> ReadIfThere(const std::string& path) {
    if (!platform::PathExists(path)) return std::nullopt;
    auto bytes = platform::ReadWholeFile(path);
    if (!bytes) throw platform::IoError("read", path, "it cannot be read");
    return bytes;
}

enum class WriteOutcome { Saved, ChangedMeanwhile, RecordsReadOnly };

// Refuses to start when the disk plainly lacks room for the new files.
void CheckRoom(Program& p, const std::string& base, const std::string& screen, const std::string& calc) {
    int64_t needed = static_cast<int64_t>(screen.size() + calc.size()) * 2;
    const RecordMap map = CurrentRecordMap(p);
    const std::string records = DatafilePath(base, FileOfDatafile::Records);
    if (map.OldLength() > 0 && platform::IsRegularFile(records)) {
        platform::File f(records, platform::File::Mode::Read);
        needed += f.Size() / map.OldLength() * map.NewLength();
    }
    const int64_t free = DiskFree(0);
    if (free >= 0 && free < needed)
        throw platform::IoError("save the design of", base, "not enough disk space", ENOSPC);
}

// One attempt: everything is written beside the old files, then switched,
// holding the datafile's lock from the first read to the switch.
WriteOutcome WriteDesign(Program& p, const std::string& base, bool finishing) {
    platform::LockFile lock;
    DatafileHold hold(lock, base);
    if (!hold.ok()) throw lock.Failure();
    FinishDesignSwitch(base);
    const std::string screen = DatafilePath(base, FileOfDatafile::Screen);
    const std::string records = DatafilePath(base, FileOfDatafile::Records);
    // The design on disk must be the one loaded: another copy may have saved
    // one since, and these records would be read in the wrong layout. An
    // attempt that got past its switch marker has put its own design there.
    const std::optional<std::string> onDisk = ReadIfThere(screen);
    if (!finishing) {
        const std::optional<std::string>& loaded = p.Designer.LoadedFields;
        std::optional<std::string> stored;
        if (onDisk) {
            stored = StoredDesign(base, *onDisk);
            if (!stored) throw platform::IoError("read", screen, "its stored design cannot be read");
        }
        if (stored != loaded) return WriteOutcome::ChangedMeanwhile;
    }
    const RecordMap map = CurrentRecordMap(p);
    if (!map.IsIdentity() && platform::CheckFileAccess(records) == platform::FileAccess::ReadOnly)
        return WriteOutcome::RecordsReadOnly;
    // A save cut off earlier is finished in the old layout before it changes.
    SettleJournal(base, map.OldLength());
    const std::string screenText = ScreenFileText(p.Fields), calcText = CalcFileText(p.Fields);
    CheckRoom(p, base, screenText, calcText);
    platform::File screenBeside = WriteBeside(BesidePath(base, FileOfDatafile::Screen), screenText, screen);
    platform::File calcBeside =
        WriteBeside(BesidePath(base, FileOfDatafile::Calc), calcText, DatafilePath(base, FileOfDatafile::Calc));
    RestructureRecords(p, base);
    // Synced once the records are: the small files' bytes went out meanwhile,
    // so the disk is waited for once rather than once for each file. All
    // three are on the disk before the switch marker.
    screenBeside.Sync();
    calcBeside.Sync();
    if (onDisk) platform::WriteFileAtomic(base + ".OLD", *onDisk);
    CommitDesignSwitch(base);
    p.Designer.LoadedFields = StoredDesign(base, screenText).value_or("");
    return WriteOutcome::Saved;
}

// Whether the stored labels carry the report mark at all. The reader lists
// every field when none does, which is also what marks on every field give;
// the first field's label tells the two apart.
bool LabelsMarked(const std::string& bytes, const FieldTable& t) {
    if (static_cast<int>(t.DefaultList.size()) != t.FieldCount) return true;
    size_t pos = bytes.find('\n');
    if (pos == std::string::npos) return false;
    ++pos;
    // The label starts after the blanks before the item and its opening
    // quote; blanks inside the quotes belong to the label.
    while (pos < bytes.size() && (bytes[pos] == ' ' || bytes[pos] == '\t')) ++pos;
    if (pos < bytes.size() && bytes[pos] == '"') ++pos;
    return pos < bytes.size() && bytes[pos] == '@';
}

void ResetMap(Program& p, int sourceFields) {
    DesignerState& d = p.Designer;
    d.SourceIndex.assign(MaxFields + 1, 0);
    d.SourceWidth.assign(static_cast<size_t>(std::max(MaxFields, sourceFields)) + 1, 0);
    d.SourceFieldCount = sourceFields;
    for (int k = 1; k <= sourceFields; ++k) {
        d.SourceIndex[k] = k;
        d.SourceWidth[k] = p.Fields.At(k).Width;
    }
}

}  // namespace

std::string BaseNameOf(const std::string& screenFile) { return screenFile.substr(0, screenFile.find('.')); }

bool SaveDesign(Program& p, const std::string& screenFile) {
    const std::string base = BaseNameOf(screenFile);
    int recordLength = 0;
    for (const FieldDef& f : p.Fields.Fields()) recordLength += f.Width;
    if (recordLength == 0) {
        // No file could hold such records, and the datafile would not open.
        std::string none;
        MessageBox(p, "A datafile needs at least one field of width 1 or more.", none, 0, BoxMode::Normal);
        return false;
    }
    bool finishing = false;
    for (;;) {
        std::string none;
        try {
            switch (WriteDesign(p, base, finishing)) {
                case WriteOutcome::Saved: return true;
                case WriteOutcome::ChangedMeanwhile:
                    MessageBox(p, "Datafile replaced or removed by another user - design not saved", none, 0,
                               BoxMode::Normal);
                    return false;
                case WriteOutcome::RecordsReadOnly:
                    MessageBox(p, base + ".QBX cannot be written: design not saved", none, 0, BoxMode::Normal);
                    return false;
            }
        } catch (const platform::IoError& e) {
            NoteFailure(p, e);
            // Before the marker nothing has changed; after it, the next
            // attempt (or the next open) finishes the switch.
            finishing = platform::PathExists(SwitchMarkerPath(base));
            if (!finishing) DiscardBesideFiles(base);
        }
        std::string answer = "Y";
        MessageBox(p, " Disk space or Write error - nothing was changed. Try again ? (Y/n)", answer, 1, BoxMode::Capitals);
        if (answer != "Y") return false;
    }
}

bool LoadDesign(Program& p, const std::string& screenFile) {
    const std::string base = BaseNameOf(screenFile);
    p.Settings.DatafileName = base;
    if (!LoadScreenFile(p, LoadPurpose::Designer)) return false;
    FieldTable& t = p.Fields;
    const auto bytes = platform::ReadWholeFile(DatafilePath(base, FileOfDatafile::Screen)).value_or("");
    const bool marked = LabelsMarked(bytes, t);
    for (int i = 1; i <= t.FieldCount; ++i) {
        FieldDef& f = t.At(i);
        f.Column = std::max(1, f.Column - static_cast<int>(f.Name.size()));
        const bool total = std::find(t.TotalList.begin(), t.TotalList.end(), i) != t.TotalList.end();
        const bool listed = std::find(t.DefaultList.begin(), t.DefaultList.end(), i) != t.DefaultList.end();
        if (total) f.Name.insert(0, "#");
        if (marked && listed) f.Name.insert(0, "@");
        f.Value.assign(static_cast<size_t>(f.Width), ' ');
    }
    if (t.Header.Text.empty()) t.Header.Row = t.Header.Column = 0;
    p.Designer.ScreenFile = screenFile;
    p.Designer.BaseName = base;
    p.Designer.LoadedFields = StoredDesign(base, bytes);
    if (!p.Designer.LoadedFields) return false;
    ResetMap(p, t.FieldCount);
    return true;
}

void NewDesign(Program& p, const std::string& screenFile) {
    DimFieldTable(p, MaxFields);
    FieldTable& t = p.Fields;
    t.FieldCount = 0;
    t.HasHeaderRecord = 1;
    t.RecordLength = 0;
    t.Header.Row = t.Header.Column = 0;
    t.MacroCount = 0;
    t.ReportList.clear();
    t.DefaultList.clear();
    t.TotalList.clear();
    p.Settings.DatafileName = BaseNameOf(screenFile);
    p.Designer.ScreenFile = screenFile;
    p.Designer.BaseName = BaseNameOf(screenFile);
    p.Designer.LoadedFields.reset();
    ResetMap(p, 0);
}

}  // namespace vora
