/*
 * Shows the current record and moves, saves and deletes by way of CurrentRecord in p.records. A
 * move sets that number first; ReadCurrentRecord then loads the record, splits it into the fields
 * and redraws the screen. Saving and deleting turn back on a read-only datafile before they write,
 * and RecordClean is true again only after a save that did not fail.
 */
#include "entry/record_screen.h"

#include <algorithm>

#include "app/program.h"
#include "datafile/record_file.h"
#include "ui/file_services.h"
#include "ui/keys.h"
#include "ui/message_box.h"

namespace vora {
namespace {

void ShowMessage(Program& p, std::string_view text) {
    std::string answer;
    MessageBox(p, text, answer, 0, BoxMode::Normal);
}

// The datafile's RecordFile is open for reading only: say so instead of writing.
bool RefuseReadOnly(Program& p, const char* what) {
    if (!p.records.ReadOnly) return false;
    NoteForNextKey(p, p.settings.DatafileName + ".QBX cannot be written: " + what);
    return true;
}

}  // namespace

void DrawRecordScreen(Program& p) {
    const FieldTable& t = p.fields;
    const Settings& s = p.settings;
    ShowCursor(p, false);
    // Entry 0 of the field table is the header, drawn only when the datafile has one; the fields
    // proper start at 1.
    if (t.HasHeaderRecord == 1) PutText(p, t.row[0], t.column[0], t.name[0], s.HighlightAttr);
    for (int i = 1; i <= t.FieldCount; ++i) {
        // The label ends just before its value: a 5-character name with its value at column 20
        // starts at column 15.
        int labelCol = t.column[i] - static_cast<int>(t.name[i].size());
        PutText(p, t.row[i], labelCol, t.name[i], s.TextAttr);
        PutText(p, t.row[i], t.column[i], t.value[i], s.DataAttr);
    }
    PutText(p, 25, 1, " F10 - Menu  ESC - Exit file", s.TextAttr);
    // The name alone, in its twelve columns before the record number.
    std::string name = SplitPath(s.DatafileName).base;
    name.resize(12, ' ');
    PutText(p, 25, 61, name, s.TextAttr);
    // Wipes the old number first, so that 99 after 1000 leaves no digits behind.
    PutText(p, 25, 73, "       ", s.TextAttr);
    PutText(p, 25, 73, " " + std::to_string(p.records.CurrentRecord), s.TextAttr);
    ShowCursor(p, true);
}

void ShowRecord(Program& p) {
    SplitStoredRecord(p);
    DrawRecordScreen(p);
}

void ReadCurrentRecord(Program& p) {
    LoadCurrentRecord(p);
    ShowRecord(p);
}

Next PrevRecord(Program& p) {
    RecordState& r = p.records;
    // Stepping back from record 1 wraps to the end: a count of 8 gives record 7. The max keeps the
    // number at 1 when the count is 1 or less.
    if (--r.CurrentRecord < 1) r.CurrentRecord = std::max(CountRecords(p) - 1, 1);
    ReadCurrentRecord(p);
    return Next::TopOfLoop;
}

Next NextRecord(Program& p) {
    RecordState& r = p.records;
    // The records are counted again only when the move reaches NextRecordNumber. With that at 8,
    // going from 7 to 8 stays on 8 if the count is now 10, but wraps to 1 if it is still 8.
    if (++r.CurrentRecord >= r.NextRecordNumber) {
        if (r.CurrentRecord >= CountRecords(p)) r.CurrentRecord = 1;
    }
    ReadCurrentRecord(p);
    return Next::TopOfLoop;
}

bool SaveRecord(Program& p) {
    RecordState& r = p.records;
    r.RecordClean = true;
    p.entry.FieldModeText = "Saving record...";
    ShowCursor(p, false);
    if (r.CurrentRecord == 0) {
        ShowCursor(p, true);
        return true;
    }
    if (RefuseReadOnly(p, "the record was not saved")) {
        r.RecordClean = false;
        ShowCursor(p, true);
        return false;
    }
    std::string none;
    MessageBox(p, "Saving record...", none, 0, BoxMode::LeaveOpen);
    const StoreResult result = StoreRecord(p);
    CloseWindow(p);
    switch (result) {
        case StoreResult::Stored: break;
        // This record was stored and counts as saved; FileFull below shows the same text, but
        // nothing was stored.
        case StoreResult::StoredLast: ShowMessage(p, kFileFullMessage); break;
        case StoreResult::WriteFailed: ShowMessage(p, "Disk space or Write error"); break;
        case StoreResult::FileFull: ShowMessage(p, kFileFullMessage); break;
    }
    const bool saved = result == StoreResult::Stored || result == StoreResult::StoredLast;
    if (!saved) r.RecordClean = false;
    ShowCursor(p, true);
    return saved;
}

bool DeleteRecord(Program& p) {
    RecordState& r = p.records;
    std::string answer = "N";
    if (RefuseReadOnly(p, "the record was not deleted")) return false;
    if (p.macros.Playing) {
        // During macro playback the question is not shown, and the last answer given stands in for
        // it.
        answer = p.entry.LastAnswer;
    } else {
        MessageBox(p, " Delete this Record ? (y/N) ", answer, 1, BoxMode::Capitals);
        p.entry.LastAnswer = answer;
    }
    if (answer != "Y") return false;
    DeleteStoredRecord(p, r.CurrentRecord);
    // The caller's NextRecord adds the one back: deleting record 5 leaves 4 here, and the move
    // then shows the record now in place 5.
    --r.CurrentRecord;
    return true;
}

}  // namespace vora
