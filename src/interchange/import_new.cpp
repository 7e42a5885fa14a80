/*
 * Builds a whole new datafile from a delimited text file, in two passes over its lines. The first
 * line fixes the number of fields, the measuring pass finds each field's width and the record
 * count, and the second pass writes records of exactly that layout. The new files are written
 * beside the datafile's own names and put in place together by CommitDesignSwitch, under a lock.
 * ImportNewDatafile drives this under the name NONAME, then has the result renamed and opened. The
 * passes share a DelimitedLayout, whose vectors are indexed from 1 like the fields.
 */
#include "interchange/import_new.h"

#include <algorithm>
#include <cerrno>

#include "datafile/datafile_lock.h"
#include "datafile/design_switch.h"
#include "datafile/field_table.h"
#include "datafile/record_file.h"
#include "datafile/record_journal.h"
#include "datafile/record_state.h"
#include "designer/design_files.h"
#include "designer/designer.h"
#include "interchange/ask_file_name.h"
#include "platform/disk.h"
#include "platform/files.h"
#include "platform/lock_file.h"
#include "program/program.h"
#include "ui/edit_field.h"
#include "ui/file_picker.h"
#include "ui/file_services.h"
#include "ui/message_box.h"
#include "ui/note_text.h"

namespace vora {
namespace {

constexpr int ProgressLines = 256;            // lines between two progress calls
constexpr size_t WriteBytes = 1024 * 1024;   // records gathered before they are written
constexpr int FewFields = 21;                 // below this, one field a row
constexpr int LastPlacedRow = 22;
constexpr int MaxLabelLetters = 20;  // a label from a header line, without its colon
constexpr int MinLabelLetters = 4;

void Notice(Program& p, std::string_view text) {
    std::string none;
    MessageBox(p, text, none, 0, BoxMode::Normal);
}

std::string FieldLabel(int k) { return "F" + std::to_string(k) + ":"; }

// Keeps the closing slash: "data/NONAME" gives "data/", and a bare "NONAME" gives ".".
std::string DirectoryOf(const std::string& base) {
    const size_t slash = base.find_last_of("/\\");
    return slash == std::string::npos ? "." : base.substr(0, slash + 1);
}

// Synced before it returns, so the bytes are handed to the disk before the switch that relies on
// them is committed. Empty `bytes` still make a file.
void WriteBeside(const std::string& path, std::string_view bytes) {
    platform::File f(path, platform::File::Mode::CreateNew);
    f.WriteAt(0, bytes.data(), bytes.size());
    f.Sync();
}

// The RecordFile beside the datafile, written in large pieces; a blank tail
// is cut as the record layer would cut it when opening.
void WriteRecords(const std::string& path, RecordLines& lines, const DelimitedLayout& layout,
                  const std::function<void(int)>& progress) {
    platform::File f(path, platform::File::Mode::CreateNew);
    std::string buffer;
    // The size is checked after a record has been added, so the buffer can pass WriteBytes by less
    // than one record; the extra room avoids a reallocation for it.
    buffer.reserve(WriteBytes + static_cast<size_t>(layout.RecordLength));
    int64_t offset = 0;
    auto write = [&] {
        f.WriteAt(offset, buffer.data(), buffer.size());
        offset += static_cast<int64_t>(buffer.size());
        buffer.clear();
    };
    std::string line;
    int n = 0;
    // The measuring pass has read the same lines to their end, so this pass must go back to the
    // first.
    lines.Rewind();
    while (lines.Next(line)) {
        AppendDelimitedRecord(buffer, line, layout.Fields, layout.Width);
        if (buffer.size() >= WriteBytes) write();
        // Progress is called at 256, 512 and so on; a text shorter than 256 lines never calls it.
        if (++n % ProgressLines == 0 && progress) progress(n);
    }
    write();
    CountRecords(f, layout.RecordLength, true);
    f.Sync();
}

std::string PromptPickedName(Program& p) {
    std::string path = FilePicker(p, "*.*", PickerAt(p, 6, 19));
    if (path.empty() || path.back() == '/' || path.back() == '\\') return "";
    path.erase(std::remove(path.begin(), path.end(), ' '), path.end());
    return path;
}

// The record number shown while a long pass runs, only when the terminal
// would show it; blanked again once the pass is over.
class Progress {
public:
    explicit Progress(Program& p) : P_(p) {}
    ~Progress() {
        if (Shown_) PutText(P_, 25, 73, "       ", P_.Settings.TextAttr);
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    // The callback holds `this`, so it must not outlive the Progress object. It is passed straight
    // to the pass that uses it, inside the block that owns the object.
    std::function<void(int)> Callback() {
        return [this](int n) {
            if (!FrameDue(P_)) return;
            PutText(P_, 25, 73, "       ", P_.Settings.TextAttr);
            PutText(P_, 25, 73, " " + std::to_string(n), P_.Settings.TextAttr);
            FlushScreen(P_, false);
            Shown_ = true;
        };
    }

private:
    Program& P_;
    bool Shown_ = false;
};

}  // namespace

FieldCount CountDelimitedFields(std::string_view text, int& fields) {
    TextLines lines(text);
    return CountDelimitedFields(lines, fields);
}

// Looks at the first line only. `"Smith","Bob"` is Found with 2 fields, and `"Smith"` is Found
// with 1 because the quotes show the format. A bare Smith is only a guess, OneField, and a bare
// line longer than MaxGuessedLine is Undetermined. `fields` stays 0 unless the result is Found or
// OneField.
FieldCount CountDelimitedFields(RecordLines& lines, int& fields) {
    std::string first;
    fields = 0;
    lines.Rewind();
    if (!lines.Next(first)) return FieldCount::NoLines;
    bool quoted = false;
    const size_t items = SplitDelimitedLine(first, &quoted).size();
    if (items > 1 || quoted) {
        if (items > static_cast<size_t>(MaxFields)) return FieldCount::TooMany;
        fields = static_cast<int>(items);
        return FieldCount::Found;
    }
    if (first.size() > static_cast<size_t>(MaxGuessedLine)) return FieldCount::Undetermined;
    fields = 1;
    return FieldCount::OneField;
}

void MeasureDelimitedText(std::string_view text, DelimitedLayout& layout, ImportChanges& changes,
                          const std::function<void(int)>& progress) {
    TextLines lines(text);
    MeasureDelimitedText(lines, layout, changes, progress);
    // Read after the pass, when the lines have been gone through.
    changes.JoinedLines += lines.joinedBreaks();
}

// Needs layout.Fields set, and fills in Width, Records and RecordLength. With 2 fields, the lines
// `a,bcd` and `xy,,z` give widths 2 and 3, 2 records, a RecordLength of 5 and one line with extra
// items.
void MeasureDelimitedText(RecordLines& lines, DelimitedLayout& layout, ImportChanges& changes,
                          const std::function<void(int)>& progress) {
    const int n = layout.Fields;
    // Widths start at 1, so a field that is empty in every line still gets a place in the record.
    // Entry 0 is set to 0 and is left out of the sum.
    layout.Width.assign(static_cast<size_t>(n) + 1, 1);
    layout.Width[0] = 0;
    layout.Records = 0;
    std::string line, scratch;
    std::string_view value;
    lines.Rewind();
    while (lines.Next(line)) {
        DelimitedItems items(line);
        bool extra = false;
        for (int k = 1; items.Next(value, scratch); ++k) {
            if (k > n) {
                // Items past the last field matter only when they hold more than blanks, and a
                // line counts once however many it has.
                extra = extra || value.find_first_not_of(' ') != std::string::npos;
                continue;
            }
            int& w = layout.Width[static_cast<size_t>(k)];
            // Counted for each value that is too long; its width is then held at MaxImportWidth.
            if (value.size() > static_cast<size_t>(MaxImportWidth)) ++changes.Cut;
            w = std::max(w, static_cast<int>(std::min(value.size(), static_cast<size_t>(MaxImportWidth))));
        }
        if (extra) ++changes.ExtraItems;
        if (++layout.Records % ProgressLines == 0 && progress) progress(layout.Records);
    }
    layout.RecordLength = 0;
    for (int k = 1; k <= n; ++k) layout.RecordLength += layout.Width[static_cast<size_t>(k)];
}

// Gives a label for each field, closed by a colon and different from those before it. Entry 0
// stays empty, as in `widths`; a field without a usable header item is called F and its number,
// such as "F3:".
std::vector<std::string> HeaderLabels(const std::vector<std::string>& items, const std::vector<int>& widths) {
    const int fields = static_cast<int>(widths.size()) - 1;
    std::vector<std::string> labels(static_cast<size_t>(std::max(fields, 0)) + 1);
    std::vector<std::string> taken;
    for (int k = 1; k <= fields; ++k) {
        std::string name;
        if (static_cast<size_t>(k) <= items.size()) {
            // Marks, quotes, brackets (they enclose a name in a calculation)
            // and control codes are left out, blanks inside kept.
            for (char c : ToCapitals(items[static_cast<size_t>(k) - 1])) {
                // Turned into a blank rather than dropped, so that the words on either side do not
                // run together.
                if (c == '"' || c == '[' || c == ']' || static_cast<unsigned char>(c) < 32) c = ' ';
                name += c;
            }
        }
        // When only blanks and marks are present, find_first_not_of gives npos, and the min makes
        // the erase take the whole name.
        name.erase(0, std::min(name.find_first_not_of(" @#"), name.size()));
        while (!name.empty() && (name.back() == ' ' || name.back() == ':')) name.pop_back();
        if (name.empty()) name = "F" + std::to_string(k);
        // Room for the data area on the row; never fewer than a few letters.
        const int room = std::clamp(80 - widths[static_cast<size_t>(k)] - 1, MinLabelLetters, MaxLabelLetters);
        std::string label;
        for (int n = 1;; ++n) {
            const std::string suffix = n == 1 ? "" : std::to_string(n);
            // The stem gives way to the number, so the label keeps within its room: with room for
            // 4, a second NAME becomes "NAM2:". The number goes up until the label is not yet
            // taken.
            std::string stem = name.substr(0, static_cast<size_t>(std::max<int>(room - static_cast<int>(suffix.size()), 1)));
            while (stem.size() > 1 && stem.back() == ' ') stem.pop_back();
            label = stem + suffix + ":";
            if (std::find(taken.begin(), taken.end(), label) == taken.end()) break;
        }
        taken.push_back(label);
        labels[static_cast<size_t>(k)] = label;
    }
    return labels;
}

// Up to 20 fields stand one to a row at column 1, on rows 2 to 21. From 21 fields on, they are set
// side by side from row 1, and none is given a row beyond 22. A field without an entry in
// layout.Labels gets F and its number.
std::string NewScreenFileText(const DelimitedLayout& layout) {
    FieldTable t;
    const int n = layout.Fields;
    t.Resize(n);
    t.FieldCount = n;
    t.Header.Row = t.Header.Column = 1;
    int row = 1, col = 1;
    for (int k = 1; k <= n; ++k) {
        const std::string label =
            static_cast<size_t>(k) < layout.Labels.size() ? layout.Labels[static_cast<size_t>(k)] : FieldLabel(k);
        const int length = static_cast<int>(label.size()), width = layout.Width[static_cast<size_t>(k)];
        FieldDef& f = t.At(k);
        f.Name = label;
        f.Width = width;
        f.Row = f.Column = 1;
        if (n < FewFields) {
            f.Row = k + 1;
            continue;
        }
        // With labels of 4 letters and widths of 20, fields start at columns 1, 26 and 51; the
        // next would start at 76 and end past 80, so it opens a new row.
        if (col + length + width > 80) {
            col = 1;
            ++row;
        }
        if (row > LastPlacedRow) {
            row = LastPlacedRow;
            col = 1;
        }
        f.Row = row;
        f.Column = col;
        col += length + width + 1;
    }
    std::string text = ScreenFileText(t);
    if (!text.empty() && text.back() == '\x1A') text.pop_back();
    return text;
}

BuildResult BuildDatafile(const std::string& base, std::string_view text, const DelimitedLayout& layout,
                          const std::function<void(int)>& progress, bool onlyIfFree,
                          std::optional<platform::IoError>* failure) {
    TextLines lines(text);
    return BuildDatafile(base, lines, layout, progress, onlyIfFree, failure);
}

// `lines` must give the same lines that `layout` was measured from, as the widths and the space
// needed come from there. The screen text is made before the lock is taken. An IoError inside the
// try block does not leave as an exception: it comes back as the result, with the details in
// `failure` when the caller passed one.
BuildResult BuildDatafile(const std::string& base, RecordLines& lines, const DelimitedLayout& layout,
                          const std::function<void(int)>& progress, bool onlyIfFree,
                          std::optional<platform::IoError>* failure) {
    const std::string screen = NewScreenFileText(layout);
    // Taken before the name is found free: another copy building the same
    // datafile waits, then finds it there.
    platform::LockFile lock;
    DatafileHold hold(lock, base);
    if (!hold.ok()) {
        if (failure) *failure = lock.Failure();
        return BuildResult::WriteError;
    }
    if (onlyIfFree) {
        for (FileOfDatafile part : {FileOfDatafile::Screen, FileOfDatafile::Records, FileOfDatafile::Calc})
            if (platform::PathExists(DatafilePath(base, part))) return BuildResult::Exists;
    }
    try {
        FinishDesignSwitch(base);
        // Widened before multiplying: 5,000 bytes times 1,000,000 records is 5,000,000,000, more
        // than a 32-bit int holds.
        const int64_t needed =
            static_cast<int64_t>(layout.RecordLength) * layout.Records + static_cast<int64_t>(screen.size());
        const int64_t free = platform::DiskFiguresFor(DirectoryOf(base)).Free;
        // A negative figure does not count as a full disk; the build then goes on, and a write
        // that runs out of room is reported from the catch below.
        if (free >= 0 && free < needed) return BuildResult::NoRoom;
        WriteRecords(BesidePath(base, FileOfDatafile::Records), lines, layout, progress);
        WriteBeside(BesidePath(base, FileOfDatafile::Screen), screen);
        // An old CalcFile of that name would give the new fields its calculations.
        WriteBeside(BesidePath(base, FileOfDatafile::Calc), "");
        // So would an unfinished rewrite of the old records.
        if (platform::IsRegularFile(JournalPath(base))) platform::RemoveFile(JournalPath(base));
        // Comes after the three files have been written and synced, since from here on they
        // replace whatever stood under the datafile's names.
        CommitDesignSwitch(base);
        return BuildResult::Built;
    } catch (const platform::IoError& e) {
        // Before the marker nothing has changed. After it the new datafile
        // stands, and only putting its files in place is left: tried once
        // more here, else the next opening finishes it.
        if (!platform::PathExists(SwitchMarkerPath(base))) {
            DiscardBesideFiles(base);
        } else {
            try {
                FinishDesignSwitch(base);
                return BuildResult::Built;
            } catch (const platform::IoError&) {
                // Left to the next opening, as said; the first failure is the one to tell.
            }
        }
        if (failure) *failure = e;
        // A disk that fills up during the writing gives the same result as one found too small
        // beforehand.
        return e.Errnum == ENOSPC ? BuildResult::NoRoom : BuildResult::WriteError;
    }
}

Next ImportNewDatafile(Program& p) {
    std::string name;
    AskFileName(p, name, true);
    if (name.empty()) {
        name = PromptPickedName(p);
        if (name.empty()) return Next::Stay;
        // The picked name goes back into the name box, so the user can still change or clear it.
        AskFileName(p, name, true);
    }
    if (name.empty() || !platform::IsRegularFile(name)) return Next::Stay;
    DelimitedFile text;
    if (const auto status = text.Open(name); status != DelimitedFile::Status::Ready) {
        // There, but it cannot be read.
        const bool unreadable = status == DelimitedFile::Status::NotFound || status == DelimitedFile::Status::ReadError;
        if (text.failure()) NoteFailure(p, *text.failure());
        Notice(p, unreadable ? " Disk/File Error " : text.Refusal(name));
        return Next::Stay;
    }
    ImportChanges changes = text.changes();

    DelimitedLayout layout;
    switch (CountDelimitedFields(text, layout.Fields)) {
        case FieldCount::Found: break;
        // One field is a guess the user is told of, but the import goes on with it; the cases
        // below stop.
        case FieldCount::OneField: Notice(p, CannotDetermineFields); break;
        case FieldCount::TooMany: Notice(p, TooManyFields); return Next::Stay;
        case FieldCount::Undetermined:
        case FieldCount::NoLines: Notice(p, CannotDetermineFields); return Next::Stay;
    }
    std::string none;
    MessageBox(p, "Analyzing data...", none, 0, BoxMode::LeaveOpen);
    {
        Progress progress(p);
        MeasureDelimitedText(text, layout, changes, progress.Callback());
    }
    CloseWindow(p);
    // Tested only now because the number of records is known after the measuring pass, and still
    // before anything is written.
    if (layout.Records > MaxRecords) {
        Notice(p, TooManyRecords);
        return Next::Stay;
    }

    // Written in the data directory, where the rename and the opening look for it.
    std::string dir = p.Settings.DataDir;
    // The directory is asked for when none is set or when the one set cannot be entered;
    // BuildDatafile gets a bare name and so works in the current directory.
    if (dir.empty() || !platform::ChangeDirectory(dir)) {
        dir.clear();
        if (!ChangeDirectory(p, " Data Directory: ", dir)) return Next::Stay;
    }
    MessageBox(p, "Importing records ...", none, 0, BoxMode::LeaveOpen);
    BuildResult built;
    std::optional<platform::IoError> failure;
    {
        // The block ends before the window is closed, so the record number is blanked first.
        Progress progress(p);
        built = BuildDatafile("NONAME", text, layout, progress.Callback(), false, &failure);
    }
    CloseWindow(p);
    if (built != BuildResult::Built) {
        // (NONAME is rebuilt whole whatever it held: Exists cannot come back.)
        if (failure) NoteFailure(p, *failure);
        Notice(p, built == BuildResult::NoRoom ? NotEnoughSpace : WriteError);
        return Next::Stay;
    }
    const std::string base = RenameDatafile(p, "NONAME");
    // Without a screen file under the name that came back there is nothing to open, so the user
    // returns to the opening menu.
    if (!platform::IsRegularFile(base + ".SCR")) return Next::OpeningMenu;
    const std::string note = ImportChangesNote(changes);
    if (!note.empty()) NoteForNextKey(p, note);
    // Set last, for Next::OpenOther to find the datafile to open.
    p.Settings.DatafileName = base;
    return Next::OpenOther;
}

}  // namespace vora
