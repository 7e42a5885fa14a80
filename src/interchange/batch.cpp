#include "interchange/batch.h"

#include <iostream>
#include <iterator>
#include <limits>
#include <sstream>

#include "app/program.h"
#include "datafile/datafile_lock.h"
#include "datafile/design_switch.h"
#include "datafile/record_file.h"
#include "datafile/record_journal.h"
#include "datafile/screen_file.h"
#include "interchange/delimited_text.h"
#include "interchange/export.h"
#include "interchange/import_new.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "ui/edit_field.h"

namespace vora {
namespace {

constexpr size_t kWriteBytes = 1024 * 1024;
constexpr const char* kFileFull = "Maximum file size is 32,767 records.";
constexpr const char* kNamingError = "File Create/Naming Error !";
constexpr const char* kFileError = "Disk/File Error";
constexpr const char* kNoWidth = "Every field has width 0 - datafile cannot be opened";

int Fail(std::ostream& err, const std::string& message) {
    err << "vora: " << message << "\n";
    return 1;
}

// The datafile's base path: the directory as given, the name without its
// extension and in capitals (new files are created under that name).
std::string BasePath(const std::string& datafile) {
    const size_t slash = datafile.find_last_of("/\\");
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::string name = datafile.substr(start);
    name = ToCapitals(name.substr(0, name.find('.')));
    return datafile.substr(0, start) + name;
}

bool PlainName(const std::string& base) {
    const size_t slash = base.find_last_of("/\\");
    const std::string name = base.substr(slash == std::string::npos ? 0 : slash + 1);
    return !name.empty() && name.find_first_of(":*?\"<>| ") == std::string::npos;
}

// A Program with no terminal: nothing is drawn and no key is read.
struct BatchProgram {
    platform::HeadlessConsole console{{}, nullptr, nullptr, false};
    Program p{console};
};

// Opens the datafile as opening it does, without the screen; false with the
// message written when it cannot be.
bool OpenForBatch(Program& p, const std::string& base, std::ostream& err) {
    p.settings.DatafileName = base;
    try {
        if (!SettleLeftovers(p.records.lock, base) && platform::DirectoryWritable(base + ".SCR")) {
            Fail(err, std::string(kFileError) + ": " + base + ".SW$");
            return false;
        }
        p.records.screenIdentity = platform::IdentityOf(DatafilePath(base, DatafilePart::Screen));
        const auto bytes = platform::ReadWholeFile(DatafilePath(base, DatafilePart::Screen));
        if (!bytes || !ParseScreenFile(*bytes, p.fields, LoadPurpose::DataEntry)) {
            Fail(err, std::string(kFileError) + ": " + base + ".SCR");
            return false;
        }
        if (p.fields.RecordLength <= 0) {
            Fail(err, kNoWidth);
            return false;
        }
        if (!Opened(OpenRecordFile(p))) {
            Fail(err, std::string(kFileError) + ": " + base + ".QBX");
            return false;
        }
        return true;
    } catch (const platform::IoError& e) {
        Fail(err, std::string(kFileError) + ": " + e.what());
        return false;
    }
}

// Every record of the datafile as it stands at one moment: read in one go
// holding the lock, so that another copy's delete, replace or rewrite is
// never seen half done. Opened afresh when the files it opened were
// replaced before it had the lock (a layout read just before a new design
// was put in place would cut the new records wrongly).
bool ReadAllRecords(Program& p, const std::string& base, std::string& records, std::ostream& err) {
    try {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!OpenForBatch(p, base, err)) return false;
            DatafileHold hold(p);
            if (hold.ok() && (!RecordFileInPlace(p) || !LayoutInPlace(p))) continue;
            records = ReadStoredRecords(p, 1, std::numeric_limits<int>::max());
            return true;
        }
    } catch (const platform::IoError& e) {
        Fail(err, std::string(kFileError) + ": " + e.what());
        return false;
    }
    Fail(err, "Datafile replaced or removed by another user - nothing was exported");
    return false;
}

int ImportIntoExisting(Program& p, const std::string& base, std::string_view text, ImportChanges& changes,
                       std::ostream& err) {
    if (!OpenForBatch(p, base, err)) return 1;
    FieldTable& t = p.fields;
    if (p.records.ReadOnly) return Fail(err, base + ".QBX cannot be written: nothing was imported");
    // The records go after those the file holds while the lock is held,
    // whatever another copy adds meanwhile, and only into the file that has
    // the name, in the layout on disk.
    DatafileHold hold(p);
    switch (hold.ok() ? CheckRecordFile(p) : StoreResult::WriteFailed) {
        case StoreResult::Stored: break;
        case StoreResult::FileReplaced:
            return Fail(err, "Datafile replaced or removed by another user - nothing was imported");
        case StoreResult::TooManyRecords: return Fail(err, kFileFull);
        default: return Fail(err, kFileError);
    }
    const int first = p.records.NextRecordNumber;
    std::string records, line;
    size_t pos = 0;
    int lines = 0;
    while (NextDelimitedLine(text, pos, line, &changes.joinedLines)) {
        const std::vector<std::string> values = ParseDelimitedLine(line, t.FieldCount, t.width, &changes);
        for (int f = 1; f <= t.FieldCount; ++f) records += values[static_cast<size_t>(f)];
        if (first + ++lines - 1 > MaxRecords) return Fail(err, kFileFull);
    }
    const int64_t before = static_cast<int64_t>(first - 1) * t.RecordLength;
    try {
        PutRecordRun(p, first, records);
    } catch (const platform::IoError&) {
        // The records already written are taken back: a failed import changes nothing.
        try {
            if (platform::IsRegularFile(JournalPath(base))) platform::RemoveFile(JournalPath(base));
            p.records.file.Truncate(before);
        } catch (const platform::IoError&) {
        }
        return Fail(err, kWriteError);
    }
    return 0;
}

// Another copy made the datafile while this one waited to make it.
constexpr int kMadeMeanwhile = -1;

int ImportAsNew(const std::string& base, std::string_view text, ImportChanges& changes, std::ostream& err) {
    if (!PlainName(base)) return Fail(err, kNamingError);
    DelimitedLayout layout;
    switch (CountDelimitedFields(text, layout.fields)) {
        case FieldCount::Found: break;
        case FieldCount::OneField: err << "vora: " << kCannotDetermineFields << "\n"; break;
        case FieldCount::TooMany: return Fail(err, kTooManyFields);
        case FieldCount::Undetermined:
        case FieldCount::NoLines: return Fail(err, kCannotDetermineFields);
    }
    MeasureDelimitedText(text, layout, changes);
    if (layout.records > MaxRecords) return Fail(err, kTooManyRecords);
    switch (BuildDatafile(base, text, layout, {}, true)) {
        case BuildResult::Built: return 0;
        case BuildResult::Exists: return kMadeMeanwhile;
        case BuildResult::NoRoom: return Fail(err, kNotEnoughSpace);
        case BuildResult::WriteError: break;
    }
    return Fail(err, kWriteError);
}

}  // namespace

int ExportCommandLine(const std::string& datafile, const std::string& file) {
    return ExportCommandLine(datafile, file, std::cout, std::cerr);
}

int ExportCommandLine(const std::string& datafile, const std::string& file, std::ostream& out, std::ostream& err) {
    if (datafile.empty()) return 2;
    const std::string base = BasePath(datafile);
    if (!platform::IsRegularFile(DatafilePath(base, DatafilePart::Screen)))
        return Fail(err, "Can't find " + base + ".SCR");
    BatchProgram batch;
    Program& p = batch.p;
    std::string records;
    if (!ReadAllRecords(p, base, records, err)) return 1;
    platform::File target;
    int64_t before = 0;
    if (!file.empty()) {
        try {
            target.Open(file, platform::File::Mode::Append);
            before = target.Size();
        } catch (const platform::IoError&) {
            return Fail(err, kNamingError);
        }
    }
    try {
        const std::vector<int> fields = AllFields(p.fields);
        std::string lines;
        auto write = [&] {
            if (target.IsOpen()) target.Append(lines);
            else out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
            lines.clear();
        };
        const size_t L = static_cast<size_t>(p.fields.RecordLength);
        for (size_t at = 0; at + L <= records.size(); at += L) {
            AppendRecordLine(lines, p.fields, std::string_view(records).substr(at, L), fields);
            if (lines.size() >= kWriteBytes) write();
        }
        write();
        out.flush();
        if (!out) return Fail(err, kWriteError);
    } catch (const platform::IoError&) {
        // What was appended is taken back: a failed export changes nothing.
        try {
            if (target.IsOpen()) target.Truncate(before);
        } catch (const platform::IoError&) {
        }
        return Fail(err, kWriteError);
    }
    return 0;
}

int ImportCommandLine(const std::string& file, const std::string& datafile) {
    return ImportCommandLine(file, datafile, std::cin, std::cerr);
}

int ImportCommandLine(const std::string& file, const std::string& datafile, std::istream& in, std::ostream& err) {
    if (file.empty() || datafile.empty()) return 2;
    std::string bytes;
    if (file == "-") {
        std::ostringstream all;
        all << in.rdbuf();
        bytes = all.str();
    } else {
        auto read = platform::ReadWholeFile(file);
        if (!read || !platform::IsRegularFile(file)) return Fail(err, "Can't find " + file);
        bytes = std::move(*read);
    }
    ImportChanges changes;
    const std::string text = DelimitedTextFromFile(std::move(bytes), changes);
    const std::string base = BasePath(datafile);
    int status;
    if (platform::IsRegularFile(DatafilePath(base, DatafilePart::Screen))) {
        BatchProgram batch;
        status = ImportIntoExisting(batch.p, base, text, changes, err);
    } else {
        status = ImportAsNew(base, text, changes, err);
        if (status == kMadeMeanwhile) {
            BatchProgram batch;
            status = platform::IsRegularFile(DatafilePath(base, DatafilePart::Screen))
                         ? ImportIntoExisting(batch.p, base, text, changes, err)
                         : Fail(err, "A file of " + base + " is there without its ScreenFile - nothing was imported");
        }
    }
    const std::string note = ImportChangesNote(changes);
    if (status == 0 && !note.empty()) err << "vora: " << note << "\n";
    return status;
}

}  // namespace vora
