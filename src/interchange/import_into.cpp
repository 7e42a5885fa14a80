/*
 * Adds the lines of a delimited file to the open datafile as new records, one line per call so
 * that the data entry loop stays in charge. ImportIntoDatafile asks its questions, opens the
 * source and fills p.Import; ImportStep then takes a line, puts its values into the fields and
 * saves them as a record. EndImport closes the change opened at the start, syncs, and clears the
 * state. That state lives in p.Import between calls, together with the SyncLater flag in
 * p.Records.
 */
#include "interchange/import_into.h"

#include "datafile/record_file.h"
#include "datafile/record_history.h"
#include "datafile/screen_file.h"
#include "interchange/ask_file_name.h"
#include "interchange/delimited_file.h"
#include "interchange/delimited_text.h"
#include "platform/files.h"
#include "program/program.h"
#include "record_view/field_entry.h"
#include "record_view/record_screen.h"
#include "ui/message_box.h"
#include "ui/note_text.h"

namespace vora {
namespace {

void Notice(Program& p, const std::string& text) {
    std::string none;
    MessageBox(p, text, none, 0, BoxMode::Normal);
}

std::string Ask(Program& p, const std::string& question, const char* preset) {
    std::string answer = preset;
    MessageBox(p, question, answer, 1, BoxMode::Capitals);
    return answer;
}

void DrawRecordNumber(Program& p, int n) {
    PutText(p, 25, 73, "       ", p.Settings.TextAttr);
    PutText(p, 25, 73, " " + std::to_string(n), p.Settings.TextAttr);
}

// The order matters. The change is counted and named while it is still open, and the note is taken
// from p.Import.Changes before CancelImport wipes it. The sync is done here, not left to
// CancelImport, because its failure has to replace the note.
Next EndImport(Program& p) {
    const int imported = ChangedRecords(p);
    NameChange(p, imported == 1 ? "record # imported" : std::to_string(imported) + " records imported");
    EndChange(p);
    std::string note = ImportChangesNote(p.Import.Changes);
    if (!SyncRecordFile(p)) {
        note = "Disk space or Write error: the imported records may not be on the disk";
        if (p.Records.Failure) NoteFailure(p, *p.Records.Failure);
    }
    CancelImport(p);
    if (!note.empty()) NoteForNextKey(p, note);
    p.Records.CurrentRecord = p.Records.NextRecordNumber;
    ReadCurrentRecord(p);
    return Next::TopOfLoop;
}

}  // namespace

bool ImportActive(const Program& p) { return p.Import.Active; }

void CancelImport(Program& p) {
    p.Import = ImportIntoState{};
    // Records stored without a sync of their own must still get one when the import is dropped
    // early.
    if (p.Records.SyncLater) SyncRecordFile(p);
}

Next ImportIntoDatafile(Program& p) {
    std::string name;
    for (;;) {
        MessageBox(p, " Filename to Import : ", name, FileNameWidth, BoxMode::Capitals);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (name.empty()) return Next::Stay;
        if (platform::IsRegularFile(name)) break;
        Notice(p, "Can't find " + name);
    }
    // Only N turns the confirming off, while the next question goes on only with Y; an empty
    // answer thus keeps the confirming but does not begin the import.
    const bool confirm = Ask(p, "Confirm each new record ? (Y/n)", "Y") != "N";
    if (Ask(p, "Begin Import ? (Y/n)", "Y") != "Y") return Next::Stay;
    // The import moves to the new record: the record on screen is saved first or left as it is.
    if (!AskSaveBeforeLeaving(p)) return Next::Stay;
    auto source = std::make_shared<DelimitedFile>();
    // Opened into a local first: when the file is refused, p.Import has not been touched.
    if (const auto status = source->Open(name, nullptr, false); status != DelimitedFile::Status::Ready) {
        if (source->failure()) NoteFailure(p, *source->failure());
        Notice(p, status == DelimitedFile::Status::ReadError ? " Disk/File Error " : source->Refusal(name));
        return Next::Stay;
    }
    ImportIntoState& s = p.Import;
    s = ImportIntoState{};
    s.Changes = source->changes();
    s.Source = std::move(source);
    s.Confirm = confirm;
    s.Widths = p.Fields.Widths();
    s.Active = true;
    // Without a question for each, the records are synced once, at the end.
    p.Records.SyncLater = !confirm;
    BeginChange(p);  // the records it adds are one change for Ctrl-U, until EndImport
    CountRecords(p);
    p.Records.CurrentRecord = p.Records.NextRecordNumber;
    ReadCurrentRecord(p);
    return Next::TopOfLoop;
}

Next ImportStep(Program& p) {
    ImportIntoState& s = p.Import;
    if (!s.Active) return Next::TopOfLoop;
    // The waiting key is taken whatever it is; one other than Esc is dropped.
    if (p.Console->KeyWaiting() && GetKey(p).First == key::Esc) s.EscPressed = true;
    if (s.EscPressed) {
        s.EscPressed = false;
        if (Ask(p, "Abort Import ? (y/N)", "N") == "Y") return EndImport(p);
    }
    std::string line;
    if (!s.Source->Next(line)) return EndImport(p);
    FieldTable& t = p.Fields;
    // The values are indexed from 1 like the fields, and s.Changes collects what had to be altered
    // to fit the widths taken at the start.
    std::vector<std::string> values = ParseDelimitedLine(line, t.FieldCount, s.Widths, &s.Changes);
    for (int f = 1; f <= t.FieldCount; ++f) t.At(f).Value = std::move(values[static_cast<size_t>(f)]);
    RecordState& r = p.Records;
    // The fields now stand for a record not yet stored, so the number is the next free one and
    // nothing remains of the record shown before.
    r.CurrentRecord = r.NextRecordNumber;
    r.StoredRecord.clear();
    r.ShownRecord = 0;
    if (s.Confirm) {
        DrawRecordScreen(p);
        const std::string answer = Ask(p, "Import this record ? (y/N)", "N");
        // An empty answer skips this line and makes the next step ask about aborting before it
        // reads another.
        if (answer.empty()) s.EscPressed = true;
        if (answer != "Y") {
            // A declined line still sits in the fields; marked clean, it does not count as an
            // unsaved edit.
            r.RecordClean = true;
            return Next::TopOfLoop;
        }
    } else if (FrameDue(p)) {
        DrawRecordNumber(p, r.CurrentRecord);
        FlushScreen(p, false);
    }
    r.RecordClean = false;
    // A record that cannot be stored (the file full, a write error) ends the
    // import after its message, rather than ask again for every line left.
    if (!SaveRecord(p)) return EndImport(p);
    return Next::TopOfLoop;
}

}  // namespace vora
