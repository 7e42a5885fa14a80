#include "interchange/batch.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>

#include "datafile/datafile_lock.h"
#include "datafile/design_switch.h"
#include "datafile/record_file.h"
#include "datafile/record_journal.h"
#include "datafile/screen_file.h"
#include "interchange/delimited_file.h"
#include "interchange/delimited_text.h"
#include "interchange/export.h"
#include "interchange/import_new.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "platform/standard_streams.h"
#include "platform/stream_file.h"
#include "program/program.h"
#include "ui/edit_field.h"

namespace vora {
namespace {

constexpr size_t WriteBytes = 1024 * 1024;
// An export reads the records and writes its lines in pieces of this size:
// small enough that a piece is still in the cache when it is written.
constexpr size_t ExportBytes = 256 * 1024;
constexpr const char* FileFull = "Maximum file size is 32,767 records.";
constexpr const char* NamingError = "File Create/Naming Error !";
constexpr const char* FileError = "Disk/File Error";
constexpr const char* NoWidth = "Every field has width 0 - datafile cannot be opened";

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
    // Cut at the first dot, after the directory is split off, so dots in directories stay:
    // "../data/club.old.scr" gives "../data/CLUB".
    name = ToCapitals(name.substr(0, name.find('.')));
    return datafile.substr(0, start) + name;
}

// The name part of a path, as the user would know the file.
std::string PathName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name of the file of datafile `base` that is `id`, whatever it is
// called; empty when none is.
std::string OwnFileWithIdentity(const std::string& base, const platform::FileIdentity& id) {
    static constexpr const char* Extensions[] = {".SCR", ".QBX", ".CAL", ".QBJ", ".XFR", ".OLD", ".LCK",
                                                  ".SC$", ".QB$", ".CA$", ".SW$"};
    // The names resolved together, the directory read once; an identity is
    // taken from a resolved name, which needs no second look.
    std::vector<std::string> names;
    for (const char* extension : Extensions) names.push_back(base + extension);
    for (const std::string& path : platform::HostPaths(names))
        if (platform::IdentityOfHostPath(path) == id) return PathName(path);
    return "";
}

// Asked before a new datafile is created, about the name and not its directory: "data/MY CLUB" is
// refused for its blank, and ".scr" because nothing is left before the dot.
bool PlainName(const std::string& base) {
    const size_t slash = base.find_last_of("/\\");
    const std::string name = base.substr(slash == std::string::npos ? 0 : slash + 1);
    return !name.empty() && name.find_first_of(":*?\"<>| ") == std::string::npos;
}

// A Program with no terminal: nothing is drawn and no key is read.
struct BatchProgram {
    platform::HeadlessConsole Console{{}, nullptr, nullptr, false};
    Program P{Console};
};

// Opens the datafile as opening it does, without the screen; false with the
// message written when it cannot be.
bool OpenForBatch(Program& p, const std::string& base, std::ostream& err) {
    p.Settings.DatafileName = base;
    try {
        if (!SettleLeftovers(p.Records.Lock, base) && platform::DirectoryWritable(base + ".SCR")) {
            Fail(err, std::string(FileError) + ": " + base + ".SW$");
            return false;
        }
        p.Records.ScreenIdentity = platform::IdentityOf(DatafilePath(base, FileOfDatafile::Screen));
        const auto bytes = platform::ReadWholeFile(DatafilePath(base, FileOfDatafile::Screen));
        if (!bytes || !ParseScreenFile(*bytes, p.Fields, LoadPurpose::DataEntry)) {
            Fail(err, std::string(FileError) + ": " + base + ".SCR");
            return false;
        }
        if (p.Fields.RecordLength <= 0) {
            Fail(err, NoWidth);
            return false;
        }
        if (!Opened(OpenRecordFile(p))) {
            Fail(err, std::string(FileError) + ": " + base + ".QBX");
            return false;
        }
        return true;
    } catch (const platform::IoError& e) {
        Fail(err, std::string(FileError) + ": " + e.what());
        return false;
    }
}

// The records of the open datafile, in order, in pieces of whole records
// read into one buffer; for a pass that holds the lock.
template <class Each>
void ForEachStoredPiece(Program& p, Each each) {
    const int L = p.Fields.RecordLength;
    const int count = CountRecords(p) - 1;
    const int perPiece = std::max(1, static_cast<int>(ExportBytes / static_cast<size_t>(L)));
    std::string piece;
    for (int first = 1; first <= count; first += perPiece) {
        ReadStoredRun(p, first, std::min(perPiece, count - first + 1), piece);
        each(std::string_view(piece));
    }
}

// The records of a datafile as they stood at one moment, read holding the
// lock and kept in memory when they are few, else in an unnamed temporary
// file, so that a file of any size costs bounded memory: for lines that go
// out to a reader that may be slow, without the lock.
class RecordSnapshot {
public:
    void Take(Program& p) {
        const int L = p.Fields.RecordLength;
        const int count = CountRecords(p) - 1;
        if (static_cast<int64_t>(count) * L <= InMemoryBytes) {
            Memory_ = ReadStoredRecords(p, 1, std::numeric_limits<int>::max());
            return;
        }
        Temporary_.OpenTemporary();
        ForEachStoredPiece(p, [&](std::string_view piece) { Temporary_.Write(piece); });
    }
    // Calls `each` with the records in order, in pieces of whole records.
    template <class Each>
    void ForEachPiece(int L, Each each) {
        if (!Temporary_.IsOpen()) {
            each(std::string_view(Memory_));
            return;
        }
        Temporary_.Rewind();
        // Read straight after the part of a record left from the read before.
        const size_t length = static_cast<size_t>(L);
        std::string piece(ExportBytes + length, '\0');
        size_t kept = 0;
        for (size_t got; (got = Temporary_.Read(piece.data() + kept, ExportBytes)) > 0;) {
            const size_t have = kept + got, whole = have / length * length;
            each(std::string_view(piece).substr(0, whole));
            kept = have - whole;
            std::memmove(piece.data(), piece.data() + whole, kept);
        }
    }

private:
    static constexpr int64_t InMemoryBytes = 8 * 1024 * 1024;
    std::string Memory_;
    platform::StreamFile Temporary_;
};

// Opens the datafile and holds its lock, so that another copy's delete,
// replace or rewrite is never seen half done. Opened afresh when the files
// it opened were replaced before it had the lock (a layout read just before
// a new design was put in place would cut the new records wrongly).
bool HoldDatafile(Program& p, const std::string& base, std::optional<DatafileHold>& hold, std::ostream& err) {
    try {
        for (int attempt = 0; attempt < 3; ++attempt) {
            hold.reset();
            if (!OpenForBatch(p, base, err)) return false;
            hold.emplace(p);
            if (hold->ok() && !DatafileInPlace(p)) continue;
            return true;
        }
    } catch (const platform::IoError& e) {
        hold.reset();
        Fail(err, std::string(FileError) + ": " + e.what());
        return false;
    }
    hold.reset();
    Fail(err, "Datafile replaced or removed by another user - nothing was exported");
    return false;
}

// Standard output that is a regular file or /dev/null takes every write at
// once; anything else (a pipe, a terminal, a socket) may keep one waiting.
OutputWaits StandardOutputWaits(const std::optional<platform::FileIdentity>& output) {
    if (output && output == platform::IdentityOf("/dev/null")) return OutputWaits::Never;
    return platform::DescriptorIsRegularFile(1) ? OutputWaits::Never : OutputWaits::Maybe;
}

int ImportIntoExisting(Program& p, const std::string& base, RecordLines& source, ImportChanges& changes,
                       std::ostream& err) {
    FieldTable& t = p.Fields;
    // The records go after those the file holds while the lock is held,
    // whatever another copy adds meanwhile, and only into the file that has
    // the name, in the layout on disk: opened afresh when another copy
    // replaced the files between the opening and the lock.
    std::optional<DatafileHold> hold;
    StoreResult check = StoreResult::FileReplaced;
    for (int attempt = 0; attempt < 3 && check == StoreResult::FileReplaced; ++attempt) {
        hold.reset();
        if (!OpenForBatch(p, base, err)) return 1;
        if (p.Records.ReadOnly) return Fail(err, base + ".QBX cannot be written: nothing was imported");
        hold.emplace(p);
        check = hold->ok() ? CheckRecordFile(p) : StoreResult::WriteFailed;
    }
    switch (check) {
        case StoreResult::Stored: break;
        case StoreResult::FileReplaced:
            return Fail(err, "Datafile replaced or removed by another user - nothing was imported");
        case StoreResult::TooManyRecords: return Fail(err, FileFull);
        default:
            return Fail(err, p.Records.Failure ? std::string(FileError) + ": " + p.Records.Failure->what()
                                               : std::string(FileError));
    }
    const int first = p.Records.NextRecordNumber;
    const int64_t before = static_cast<int64_t>(first - 1) * t.RecordLength;
    // The records already written are taken back: a failed import changes nothing.
    auto takeBack = [&](std::string message) {
        try {
            if (platform::IsRegularFile(JournalPath(base))) platform::RemoveFile(JournalPath(base));
            p.Records.File.Truncate(before);
            p.Records.File.Sync();
        } catch (const platform::IoError& e) {
            // Records written may stay: the message must not say nothing changed.
            message += std::string(" - what was written may not have been taken back: ") + e.what();
        }
        return Fail(err, message);
    };
    // Written in pieces as they fill, so that a wide file's records are never all in memory.
    std::string records, line;
    int lines = 0, written = 0;
    const std::vector<int> widths = t.Widths();
    auto write = [&] {
        PutRecordRun(p, first + written, records);
        written += static_cast<int>(records.size() / static_cast<size_t>(t.RecordLength));
        records.clear();
    };
    try {
        source.Rewind();
        while (source.Next(line)) {
            const std::vector<std::string> values = ParseDelimitedLine(line, t.FieldCount, widths, &changes);
            for (int f = 1; f <= t.FieldCount; ++f) records += values[static_cast<size_t>(f)];
            if (first + ++lines - 1 > MaxRecords) return takeBack(FileFull);
            if (records.size() >= WriteBytes) write();
        }
        write();
    } catch (const platform::IoError& e) {
        return takeBack(std::string(WriteError) + ": " + e.what());
    }
    return 0;
}

// Another copy made the datafile while this one waited to make it.
constexpr int MadeMeanwhile = -1;

int ImportAsNew(const std::string& base, DelimitedFile& source, bool header, ImportChanges& changes,
                std::ostream& err) {
    if (!PlainName(base)) return Fail(err, NamingError);
    DelimitedLayout layout;
    switch (CountDelimitedFields(source, layout.Fields)) {
        case FieldCount::Found: break;
        case FieldCount::OneField: err << "vora: " << CannotDetermineFields << "\n"; break;
        case FieldCount::TooMany: return Fail(err, TooManyFields);
        case FieldCount::Undetermined:
        case FieldCount::NoLines: return Fail(err, CannotDetermineFields);
    }
    std::vector<std::string> names;
    if (header) {
        std::string first;
        source.Rewind();
        if (source.Next(first)) names = SplitDelimitedLine(first);
        source.SkipFirstLine();
    }
    MeasureDelimitedText(source, layout, changes);
    if (header) layout.Labels = HeaderLabels(names, layout.Width);
    if (layout.Records > MaxRecords) return Fail(err, TooManyRecords);
    std::optional<platform::IoError> failure;
    const BuildResult built = BuildDatafile(base, source, layout, {}, true, &failure);
    const std::string why = failure ? std::string(": ") + failure->what() : "";
    switch (built) {
        case BuildResult::Built: return 0;
        case BuildResult::Exists: return MadeMeanwhile;
        case BuildResult::NoRoom: return Fail(err, NotEnoughSpace + why);
        case BuildResult::WriteError: break;
    }
    return Fail(err, WriteError + why);
}

}  // namespace

int ExportCommandLine(const std::string& datafile, const std::string& file, platform::Charset charset) {
    std::optional<platform::FileIdentity> output;
    OutputWaits waits = OutputWaits::Never;
    if (file.empty()) {
        output = platform::IdentityOfDescriptor(1);
        waits = StandardOutputWaits(output);
    }
    return ExportCommandLine(datafile, file, charset, platform::StandardOutput(), platform::StandardError(), output, waits);
}

int ExportCommandLine(const std::string& datafile, const std::string& file, platform::Charset charset,
                      std::ostream& out, std::ostream& err, std::optional<platform::FileIdentity> output,
                      OutputWaits waits) {
    if (datafile.empty()) return 2;
    const std::string base = BasePath(datafile);
    if (!platform::IsRegularFile(DatafilePath(base, FileOfDatafile::Screen)))
        return Fail(err, "Can't find " + base + ".SCR");
    BatchProgram batch;
    Program& p = batch.P;
    std::optional<DatafileHold> hold;
    if (!HoldDatafile(p, base, hold, err)) return 1;
    if (!file.empty()) {
        // A file made anew is a regular file; a named pipe may wait.
        output = platform::IdentityOf(file);
        waits = !output || platform::IsRegularFile(file) ? OutputWaits::Never : OutputWaits::Maybe;
    }
    // Lines appended to one of the datafile's own files would spoil it.
    if (output) {
        if (const std::string own = OwnFileWithIdentity(base, *output); !own.empty())
            return Fail(err, "Cannot export into " + own + ": it is a file of datafile " + base);
    }
    // Lines that may wait for their reader go out from a copy taken now: a
    // slow reader never keeps other copies from writing. Others go out as
    // they are read, the lock held to the end.
    RecordSnapshot snapshot;
    if (waits == OutputWaits::Maybe) {
        try {
            snapshot.Take(p);
        } catch (const platform::IoError& e) {
            return Fail(err, std::string(FileError) + ": " + e.what());
        }
        hold.reset();
    }
    platform::File target;
    int64_t before = 0;
    if (!file.empty()) {
        try {
            target.Open(file, platform::File::Mode::Append);
            before = target.Size();
        } catch (const platform::IoError& e) {
            return Fail(err, std::string(NamingError) + ": " + e.what());
        }
    }
    bool reading = false;
    try {
        const RecordLineWriter writer(PlacesOf(p.Fields, AllFields(p.Fields)), charset);
        const size_t L = static_cast<size_t>(p.Fields.RecordLength);
        // Lines written into room for one more than fills a write.
        const std::unique_ptr<char[]> lines(new char[ExportBytes + writer.MaxLineBytes(L)]);
        char* end = lines.get();
        auto write = [&] {
            const std::string_view written(lines.get(), static_cast<size_t>(end - lines.get()));
            if (target.IsOpen()) target.Append(written);
            else out.write(written.data(), static_cast<std::streamsize>(written.size()));
            end = lines.get();
        };
        auto writeLines = [&](std::string_view piece) {
            for (size_t at = 0; at + L <= piece.size(); at += L) {
                end = writer.Write(end, piece.substr(at, L), piece.size() - at);
                if (static_cast<size_t>(end - lines.get()) >= ExportBytes) write();
            }
        };
        if (waits == OutputWaits::Never) {
            // A failure to read the records is told as one.
            reading = true;
            ForEachStoredPiece(p, [&](std::string_view piece) {
                reading = false;
                writeLines(piece);
                reading = true;
            });
            reading = false;
        } else {
            snapshot.ForEachPiece(p.Fields.RecordLength, writeLines);
        }
        write();
        out.flush();
        if (!out) return Fail(err, std::string(WriteError) + ": standard output");
    } catch (const platform::IoError& e) {
        // What was appended is taken back: a failed export changes nothing.
        std::string message = std::string(reading ? FileError : WriteError) + ": " + e.what();
        try {
            if (target.IsOpen()) target.Truncate(before);
        } catch (const platform::IoError& cut) {
            // Lines appended may stay: the message must not say nothing changed.
            message += std::string(" - what was written may not have been taken back: ") + cut.what();
        }
        return Fail(err, message);
    }
    return 0;
}

int ImportCommandLine(const std::string& file, const std::string& datafile, bool header) {
    return ImportCommandLine(file, datafile, header, platform::StandardInput(), platform::StandardError());
}

int ImportCommandLine(const std::string& file, const std::string& datafile, bool header, std::istream& in,
                      std::ostream& err) {
    if (file.empty() || datafile.empty()) return 2;
    const std::string base = BasePath(datafile);
    const bool existing = platform::IsRegularFile(DatafilePath(base, FileOfDatafile::Screen));
    // A new datafile replaces nothing: records or calculations without their
    // ScreenFile are a datafile that lost it, not a free name.
    if (!existing) {
        for (const FileOfDatafile part : {FileOfDatafile::Records, FileOfDatafile::Calc}) {
            const std::string path = platform::HostPath(DatafilePath(base, part));
            if (platform::PathExists(path))
                return Fail(err, PathName(path) + " has no ScreenFile " + base + ".SCR - nothing imported");
        }
    }
    DelimitedFile source;
    if (source.Open(file, &in) != DelimitedFile::Status::Ready) return Fail(err, source.Refusal(file));
    ImportChanges changes = source.changes();
    int status;
    try {
        if (existing) {
            if (header) source.SkipFirstLine();
            BatchProgram batch;
            status = ImportIntoExisting(batch.P, base, source, changes, err);
        } else {
            status = ImportAsNew(base, source, header, changes, err);
            if (status == MadeMeanwhile) {
                // The first line, a header, is skipped as for any existing datafile.
                BatchProgram batch;
                status = platform::IsRegularFile(DatafilePath(base, FileOfDatafile::Screen))
                             ? ImportIntoExisting(batch.P, base, source, changes, err)
                             : Fail(err, "A file of " + base + " is there without its ScreenFile - nothing imported");
            }
        }
    } catch (const platform::IoError& e) {
        // Reading the input again failed before anything was written.
        return Fail(err, std::string(FileError) + ": " + e.what());
    }
    const std::string note = ImportChangesNote(changes);
    if (status == 0 && !note.empty()) err << "vora: " << note << "\n";
    return status;
}

}  // namespace vora
