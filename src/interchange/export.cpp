/*
 * Writes records as delimited lines, for the record on screen, for each match of the query, or for
 * a given list of record numbers. PlacesOf turns field numbers into offsets and widths once, and a
 * RecordLineWriter then cuts the lines out of each joined record with them. Appending goes through
 * ExportFile, which gathers lines in memory and remembers whether anything failed; replacing a
 * file goes through an atomic writer instead. Each export ends with a status note only when
 * nothing failed. The pass over matches moves the current record and the search position, so it
 * first asks about unsaved edits.
 */
#include "interchange/export.h"

#include <algorithm>
#include <optional>

#include "config/charset.h"
#include "datafile/record_file.h"
#include "interchange/ask_file_name.h"
#include "interchange/delimited_text.h"
#include "platform/files.h"
#include "program/program.h"
#include "record_view/field_entry.h"
#include "record_view/record_screen.h"
#include "search/query.h"
#include "search/search.h"
#include "ui/edit_field.h"
#include "ui/file_services.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/note_text.h"

namespace vora {
namespace {

constexpr size_t WriteBytes = 64 * 1024;  // lines gathered before they are written

void Notice(Program& p, std::string_view text) {
    std::string none;
    MessageBox(p, text, none, 0, BoxMode::Normal);
}

// The one-character prompt box at row 23, column 1, in capitals.
std::string AskAtRow23(Program& p, const std::string& question, const char* preset) {
    const uint8_t attr = p.Settings.TextAttr;
    const int length = static_cast<int>(question.size());
    OpenWindow(p, 23, 1, 3, length + 3, attr, attr, 1);
    WinPut(p, 1, 1, question);
    std::string answer = preset;
    EditField(p, 1, length + 1, answer, 1, p.Settings.DataAttr, attr, Letters::Capitals);
    CloseWindow(p);
    return ToCapitals(answer);
}

// The export file: opened for appending, lines written in pieces; a failing
// write is told and the next piece tried. The last piece is written by Flush.
class ExportFile {
public:
    // A failed opening does not throw to the caller: open() is then false and failed() true.
    // Callers skip their lines on the first and their closing note on the second, the message
    // having been shown here.
    ExportFile(Program& p, const std::string& name) : P_(p), Charset_(TextFileCharset(p.Settings, name)) {
        try {
            File_.Open(name, platform::File::Mode::Append);
        } catch (const platform::IoError& e) {
            Failed_ = true;
            NoteFailure(P_, e);
            Notice(P_, "Disk space or Write error");
        }
    }
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    std::string& buffer() { return Buffer_; }
    platform::Charset charset() const { return Charset_; }
    bool open() const { return File_.IsOpen(); }
    bool failed() const { return Failed_; }
    // Called after a whole line has been added, so a line is never split by this check and the
    // buffer may pass WriteBytes by part of one line.
    void WriteIfFull() {
        if (Buffer_.size() >= WriteBytes) Flush();
    }
    void Flush() {
        if (Buffer_.empty() || !File_.IsOpen()) return;
        try {
            File_.Append(Buffer_);
        } catch (const platform::IoError& e) {
            Failed_ = true;
            NoteFailure(P_, e);
            Notice(P_, "Disk space or Write error");
        }
        // Cleared after a failed write as well, so the same lines are not tried again with the
        // next piece. Failed_ stays set for good, which keeps the success note from appearing.
        Buffer_.clear();
    }

private:
    Program& P_;
    platform::Charset Charset_;
    platform::File File_;
    std::string Buffer_;
    bool Failed_ = false;
};

// Said on the status line after an export that was written whole.
void NoteExported(Program& p, size_t records, const std::string& name) {
    const std::string what = records == 1 ? "1 record" : std::to_string(records) + " records";
    StatusNoteForNextKey(p, NoteNaming(what + " exported to ", name));
}

std::string AskExportName(Program& p) {
    std::string name = p.Settings.SaveDir;
    AskFileName(p, name);
    return name;
}

// Returns the first matching record at or after `from`, or 0 when there is none; an empty view
// from PeekRecord ends the scan too. With NextRecordNumber 5, records 1 to 4 are looked at.
// Passing the last match plus 1 continues the pass.
int FirstMatch(Program& p, int from) {
    for (int n = std::max(from, 1); n < p.Records.NextRecordNumber; ++n) {
        const std::string_view record = PeekRecord(p, n);
        if (record.empty()) break;
        if (MatchRecord(p, record)) return n;
    }
    return 0;
}

}  // namespace

std::vector<int> AllFields(const FieldTable& t) {
    std::vector<int> fields;
    for (int f = 1; f <= t.FieldCount; ++f) fields.push_back(f);
    return fields;
}

// Widths below 0 count as 0. With widths 10, 5 and 8, fields {1, 3} give the places {0, 10} and
// {15, 8}. A repeated field simply gives its place again, since `at` already stands on it.
std::vector<FieldPlace> PlacesOf(const FieldTable& t, const std::vector<int>& fields) {
    // Where field `at` starts; fields asked for in order are found walking on.
    std::vector<FieldPlace> places;
    int at = 1;
    size_t start = 0;
    for (int f : fields) {
        if (f < 1 || f > t.FieldCount) continue;
        // A field before the one last reached needs the walk to begin again at field 1: for {3,
        // 1}, `start` is 15 after field 3 and must go back to 0.
        if (f < at) at = 1, start = 0;
        for (; at < f; ++at) start += static_cast<size_t>(std::max(t.At(at).Width, 0));
        places.push_back({start, static_cast<size_t>(std::max(t.At(f).Width, 0))});
    }
    return places;
}

void AppendRecordLine(std::string& out, const FieldTable& t, std::string_view record, const std::vector<int>& fields,
                      platform::Charset charset) {
    // The places are worked out anew on each call, which suits a single line; the passes below
    // keep one RecordLineWriter instead.
    AppendRecordLine(out, record, PlacesOf(t, fields), charset);
}

void AppendRecordLine(std::string& out, std::string_view record, const std::vector<FieldPlace>& places,
                      platform::Charset charset) {
    RecordLineWriter(places, charset).Append(out, record);
}

Next ExportCommand(Program& p) {
    const std::string answer = AskAtRow23(p, " Export (C)urrent or (A)ll matching records : ", "C");
    if (answer == "C") return ExportCurrentRecord(p);
    if (answer == "A") return ExportAllMatching(p);
    // Answers other than C and A, an empty one included, export nothing.
    return Next::Stay;
}

// The line is joined from the values held in the field table, not read back from the record file,
// so the record need not be saved first. If the file did not open, the buffer stays empty and
// Flush does nothing.
Next ExportCurrentRecord(Program& p) {
    const std::string name = AskExportName(p);
    if (!name.empty()) {
        ExportFile file(p, name);
        if (file.open())
            AppendRecordLine(file.buffer(), p.Fields, JoinValues(p.Fields), AllFields(p.Fields), file.charset());
        file.Flush();
        if (!file.failed()) NoteExported(p, 1, name);
    }
    DrawPromptAndStatus(p);
    PlaceFieldCursor(p);
    return Next::Stay;
}

Next ExportAllMatching(Program& p) {
    // The pass moves off the record on screen.
    if (!AskSaveBeforeLeaving(p)) return Next::Stay;
    SearchState& s = p.Search;
    RecordState& r = p.Records;
    // MatchRecord is first used just below, so the query's clauses have to be built by then.
    if (!s.ClausesBuilt) EditQuery(p, QueryBuildOnly);
    const int first = FirstMatch(p, 1);
    if (first == 0) {
        s.SearchPos = 0;
        r.CurrentRecord = r.NextRecordNumber;
        ReadCurrentRecord(p);
        return Next::TopOfLoop;
    }
    // The first match becomes the current record before the name is asked for. Cancelling the name
    // leaves the user there, with SearchPos and FoundRecord both set to it.
    r.CurrentRecord = first;
    ReadCurrentRecord(p);
    const std::string name = AskExportName(p);
    if (name.empty()) {
        s.SearchPos = s.FoundRecord = first;
        return Next::TopOfLoop;
    }
    size_t exported = 0;
    bool failed = false;
    {
        ExportFile file(p, name);
        const RecordLineWriter lines(PlacesOf(p.Fields, AllFields(p.Fields)), file.charset());
        // With matches 3 and 7, n goes 3, 7, then 0, which ends the loop; a file that did not open
        // ends it before the first line.
        for (int n = first; file.open() && n > 0; n = FirstMatch(p, n + 1)) {
            lines.Append(file.buffer(), PeekRecord(p, n));
            ++exported;
            file.WriteIfFull();
            // FrameDue limits how often the number is drawn, so a long pass does not spend its
            // time on the screen.
            if (FrameDue(p)) {
                PutText(p, 25, 73, "       ", p.Settings.TextAttr);
                PutText(p, 25, 73, " " + std::to_string(n), p.Settings.TextAttr);
                FlushScreen(p, false);
            }
        }
        file.Flush();
        // Copied out because `file` ends with this block, while the note about the result comes
        // after the new record has been read.
        failed = file.failed();
    }
    // Past the last match: the search starts from the beginning again.
    s.SearchPos = 0;
    s.FoundRecord = r.NextRecordNumber;
    p.Records.CurrentRecord = r.NextRecordNumber;
    ReadCurrentRecord(p);
    if (!failed) NoteExported(p, exported, name);
    return Next::TopOfLoop;
}

// A name that is no existing regular file needs no question: the result is true with `overwrite`
// false, and the caller takes the appending path. An answer other than A or O cancels.
bool AskAppendOverwrite(Program& p, const std::string& name, bool& overwrite) {
    overwrite = false;
    if (!platform::IsRegularFile(name)) return true;
    std::string answer = "A";
    MessageBox(p, " File Exists ! (A)ppend, (O)verwrite, or (ESC)ape ? ", answer, 1, BoxMode::Capitals);
    if (answer == "O") overwrite = true;
    return answer == "A" || answer == "O";
}

void ExportRecordSet(Program& p, const std::vector<int>& records, const std::vector<int>& fields) {
    const std::string name = AskExportName(p);
    if (name.empty()) return;
    bool overwrite = false;
    if (!AskAppendOverwrite(p, name, overwrite)) return;
    std::string none;
    MessageBox(p, " Exporting Records... ", none, 0, BoxMode::LeaveOpen);
    bool failed = false;
    const std::vector<FieldPlace> places = PlacesOf(p.Fields, fields);
    if (overwrite) {
        // The old contents are replaced whole, never left half written: the
        // lines go beside the file, a piece at a time, and then take its place.
        // A failing read of the record file goes on to the caller.
        constexpr size_t Piece = 1 << 20;
        std::string text;
        const RecordLineWriter lines(places, TextFileCharset(p.Settings, name));
        std::optional<platform::AtomicFileWriter> file;
        // Runs one file operation and turns an IoError into a single message. After the first
        // failure later calls do nothing, so Commit is not reached once a piece has failed.
        // PeekRecord is called outside it, which is how read errors pass through.
        auto writing = [&](auto&& op) {
            if (failed) return;
            try {
                op();
            } catch (const platform::IoError& e) {
                failed = true;
                NoteFailure(p, e);
                Notice(p, "Disk space or Write error");
            }
        };
        // Opening can throw too, so the writer is made inside the wrapper. If that fails, `file`
        // stays empty, but neither the loop nor the last step touches it, as `failed` is set.
        writing([&] { file.emplace(name); });
        for (size_t i = 0; !failed && i < records.size(); ++i) {
            lines.Append(text, PeekRecord(p, records[i]));
            if (text.size() >= Piece) {
                writing([&] { file->Append(text); });
                text.clear();
            }
        }
        // The rest and the Commit share one step: a throwing Append skips the Commit. With no
        // records, `text` is empty and the file is replaced by an empty one.
        writing([&] {
            file->Append(text);
            file->Commit();
        });
    } else {
        ExportFile file(p, name);
        const RecordLineWriter lines(places, file.charset());
        for (size_t i = 0; file.open() && i < records.size(); ++i) {
            lines.Append(file.buffer(), PeekRecord(p, records[i]));
            file.WriteIfFull();
        }
        file.Flush();
        failed = file.failed();
    }
    // Closes the "Exporting Records..." box, which was shown with LeaveOpen.
    CloseWindow(p);
    if (!failed) NoteExported(p, records.size(), name);
}

}  // namespace vora
