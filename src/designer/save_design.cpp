#include "designer/save_design.h"

#include <algorithm>
#include <cerrno>

#include "app/program.h"
#include "datafile/design_switch.h"
#include "datafile/record_file.h"
#include "datafile/record_journal.h"
#include "datafile/screen_file.h"
#include "designer/design_files.h"
#include "designer/restructure.h"
#include "platform/files.h"
#include "ui/file_services.h"
#include "ui/message_box.h"

namespace vora {
namespace {

void WriteBeside(const std::string& path, const std::string& bytes) {
    platform::File f(path, platform::File::Mode::CreateReadWrite);
    f.WriteAt(0, bytes.data(), bytes.size());
    f.Sync();
}

// Refuses to start when the disk plainly lacks room for the new files.
void CheckRoom(Program& p, const std::string& base, const std::string& screen, const std::string& calc) {
    int64_t needed = static_cast<int64_t>(screen.size() + calc.size()) * 2;
    const RecordMap map = CurrentRecordMap(p);
    const std::string records = DatafilePath(base, DatafilePart::Records);
    if (map.OldLength() > 0 && platform::IsRegularFile(records)) {
        platform::File f(records, platform::File::Mode::Read);
        needed += f.Size() / map.OldLength() * map.NewLength();
    }
    const int64_t free = DiskFree(0);
    if (free >= 0 && free < needed) throw platform::IoError("not enough disk space", ENOSPC);
}

// One attempt: everything is written beside the old files, then switched.
void WriteDesign(Program& p, const std::string& base) {
    FinishDesignSwitch(base);
    // The old RecordFile stays locked until the switch is made: a copy that
    // has it open and saves meanwhile waits, then finds it replaced and says
    // so, where its record would have gone into the file left behind.
    platform::File held = HoldRecordFile(base);
    // A save cut off earlier is finished in the old layout before it changes.
    if (held.IsOpen()) {
        ReplayJournal(held, JournalPath(base), CurrentRecordMap(p).OldLength());
    } else {
        SettleJournal(base, CurrentRecordMap(p).OldLength());
    }
    const std::string screenText = ScreenFileText(p.fields), calcText = CalcFileText(p.fields);
    CheckRoom(p, base, screenText, calcText);
    WriteBeside(BesidePath(base, DatafilePart::Screen), screenText);
    WriteBeside(BesidePath(base, DatafilePart::Calc), calcText);
    RestructureRecords(p, base);
    const std::string screen = DatafilePath(base, DatafilePart::Screen);
    if (platform::IsRegularFile(screen)) {
        auto old = platform::ReadWholeFile(screen);
        if (!old) throw platform::IoError("read " + screen);
        platform::WriteFileAtomic(base + ".OLD", *old);
    }
    CommitDesignSwitch(base);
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
    DesignerState& d = p.designer;
    d.SourceIndex.assign(MaxFields + 1, 0);
    d.SourceWidth.assign(static_cast<size_t>(std::max(MaxFields, sourceFields)) + 1, 0);
    d.SourceFieldCount = sourceFields;
    for (int k = 1; k <= sourceFields; ++k) {
        d.SourceIndex[k] = k;
        d.SourceWidth[k] = p.fields.width[k];
    }
}

}  // namespace

std::string BaseNameOf(const std::string& screenFile) { return screenFile.substr(0, screenFile.find('.')); }

bool SaveDesign(Program& p, const std::string& screenFile) {
    const std::string base = BaseNameOf(screenFile);
    int recordLength = 0;
    for (int i = 1; i <= p.fields.FieldCount; ++i) recordLength += p.fields.width[i];
    if (recordLength == 0) {
        // No file could hold such records, and the datafile would not open.
        std::string none;
        MessageBox(p, "A datafile needs at least one field of width 1 or more.", none, 0, BoxMode::Normal);
        return false;
    }
    for (;;) {
        try {
            WriteDesign(p, base);
            return true;
        } catch (const platform::IoError&) {
            // Before the marker nothing has changed; after it, the next
            // attempt (or the next open) finishes the switch.
            if (!platform::PathExists(SwitchMarkerPath(base))) DiscardBesideFiles(base);
        }
        std::string answer = "Y";
        MessageBox(p, " Disk space or Write error - nothing was changed. Try again ? (Y/n)", answer, 1, BoxMode::Capitals);
        if (answer != "Y") return false;
    }
}

bool LoadDesign(Program& p, const std::string& screenFile) {
    const std::string base = BaseNameOf(screenFile);
    p.settings.DatafileName = base;
    if (!LoadScreenFile(p, LoadPurpose::Designer)) return false;
    FieldTable& t = p.fields;
    const auto bytes = platform::ReadWholeFile(DatafilePath(base, DatafilePart::Screen)).value_or("");
    const bool marked = LabelsMarked(bytes, t);
    for (int i = 1; i <= t.FieldCount; ++i) {
        t.column[i] = std::max(1, t.column[i] - static_cast<int>(t.name[i].size()));
        const bool total = std::find(t.TotalList.begin(), t.TotalList.end(), i) != t.TotalList.end();
        const bool listed = std::find(t.DefaultList.begin(), t.DefaultList.end(), i) != t.DefaultList.end();
        if (total) t.name[i].insert(0, "#");
        if (marked && listed) t.name[i].insert(0, "@");
        t.value[i].assign(static_cast<size_t>(t.width[i]), ' ');
    }
    if (t.name[0].empty()) t.row[0] = t.column[0] = 0;
    p.designer.ScreenFile = screenFile;
    p.designer.BaseName = base;
    ResetMap(p, t.FieldCount);
    return true;
}

void NewDesign(Program& p, const std::string& screenFile) {
    DimFieldTable(p, MaxFields);
    FieldTable& t = p.fields;
    t.FieldCount = 0;
    t.HasHeaderRecord = 1;
    t.RecordLength = 0;
    t.row[0] = t.column[0] = 0;
    t.MacroCount = 0;
    t.ReportList.clear();
    t.DefaultList.clear();
    t.TotalList.clear();
    p.settings.DatafileName = BaseNameOf(screenFile);
    p.designer.ScreenFile = screenFile;
    p.designer.BaseName = BaseNameOf(screenFile);
    ResetMap(p, 0);
}

}  // namespace vora
