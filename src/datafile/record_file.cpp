#include "datafile/record_file.h"

#include <algorithm>
#include <optional>

#include "datafile/datafile_context.h"
#include "datafile/datafile_lock.h"
#include "datafile/record_history.h"
#include "datafile/record_journal.h"
#include "datafile/screen_file.h"
#include "platform/byte_moves.h"
#include "platform/lock_file.h"
#include "platform/memory.h"

namespace vora {
namespace {

bool IsBlankRecord(std::string_view r) {
    return std::all_of(r.begin(), r.end(), [](char c) { return c == ' ' || c == '\0'; });
}

void EmptyCache(DatafileContext& p) {
    p.Records.Cache.First = p.Records.Cache.Last = 0;
    p.Records.Cache.Bytes.clear();
}

void ExpireCache(DatafileContext& p) {
    RecordCache& c = p.Records.Cache;
    int64_t now = p.Clock.Seconds();
    if (now - c.Time > CacheLifetimeSeconds) {
        EmptyCache(p);
        c.Time = now;
    }
}

bool InCache(const RecordCache& c, int n) { return c.First > 0 && n >= c.First && n <= c.Last; }

// Reads the block of about 4 KB that holds record n, ending at n when the
// reader moves backwards, so that paging either way reads once per block.
// Whether every record asked for was read: a file shorter than `count`
// reads short.
bool RefillCache(DatafileContext& p, int n, int count) {
    RecordCache& c = p.Records.Cache;
    const int L = p.Fields.RecordLength;
    // A pass that keeps running on past the block in either direction reads
    // ahead in blocks that double up to 64 KB: fewer reads and recounts,
    // and still a bounded cache.
    const bool onwards = c.First > 0 && (n == c.Last + 1 || n == c.First - 1);
    c.Streak = onwards ? std::min(c.Streak + 1, 5) : 0;
    const int base = std::max(CacheBlockBytes / L, 1);
    const int most = std::max(CacheReadAheadBytes / L, base);
    int k = std::clamp(std::min(base << std::max(c.Streak - 1, 0), most), 1, std::max(count, 1));
    int first = (c.First > 0 && n < c.First) ? n - k + 1 : n;
    first = std::max(first, 1);
    if (first + k - 1 > count) first = std::max(count - k + 1, 1);
    c.Bytes.resize(static_cast<size_t>(L) * static_cast<size_t>(k));
    size_t got = p.Records.File.ReadAt(static_cast<int64_t>(first - 1) * L, c.Bytes.data(), c.Bytes.size());
    int held = static_cast<int>(got / static_cast<size_t>(L));
    c.Bytes.resize(static_cast<size_t>(held) * static_cast<size_t>(L));
    c.First = held > 0 ? first : 0;
    c.Last = held > 0 ? first + held - 1 : 0;
    return held == k;
}

// Record n as written: its cache entry replaced, or the cache emptied.
void NoteWritten(DatafileContext& p, int n, std::string_view record) {
    RecordCache& c = p.Records.Cache;
    const size_t L = static_cast<size_t>(p.Fields.RecordLength);
    if (InCache(c, n)) {
        c.Bytes.replace(static_cast<size_t>(n - c.First) * L, L, record);
    } else {
        EmptyCache(p);
    }
}

// Writes `record` over stored record n (journalled when it crosses a block).
void RewriteAt(DatafileContext& p, int n, std::string_view record) {
    const int L = p.Fields.RecordLength;
    RewriteStored(p.Records.File, JournalPath(p.Settings.DatafileName), static_cast<int64_t>(n - 1) * L, record, L);
    NoteWritten(p, n, record);
}

// Stored records are rewritten in runs of at most this many bytes: each run
// is journalled and synced on its own, so fewer, larger runs cost fewer
// syncs, and the journal of one stays small beside the records.
constexpr size_t RunBytes = 4 * 1024 * 1024;

}  // namespace

RecordFileOpen OpenRecordFile(DatafileContext& p, platform::DirectoryListings* listings) {
    RecordState& r = p.Records;
    const std::string& base = p.Settings.DatafileName;
    std::string name = base + ".QBX";
    r.ReadOnly = false;
    r.Lock.Close();
    RecordFileOpen how = RecordFileOpen::ReadWrite;
    switch (platform::CheckFileAccess(name)) {
        case platform::FileAccess::NotFound: {
            if (!platform::DirectoryWritable(name)) return RecordFileOpen::CannotCreate;
            DatafileHold hold(p);
            platform::CreateFileIfMissing(name);
            if (listings) listings->Forget();
            break;
        }
        case platform::FileAccess::NotRegular: return RecordFileOpen::NotRegular;
        case platform::FileAccess::NoPermission: return RecordFileOpen::NoPermission;
        case platform::FileAccess::ReadOnly: how = RecordFileOpen::ReadOnly; break;
        case platform::FileAccess::ReadWrite:
            // A rewrite needs its journal beside the file.
            if (!platform::DirectoryWritable(name)) how = RecordFileOpen::DirectoryReadOnly;
            break;
    }
    r.ReadOnly = how != RecordFileOpen::ReadWrite;
    r.File.Open(name, r.ReadOnly ? platform::File::Mode::Read : platform::File::Mode::ReadWrite);
    if (!r.ReadOnly) {
        // A copy that cannot take turns with the others must not write.
        platform::LockHold hold(r.Lock, LockPath(base));
        r.NoLocks = hold.status() == platform::LockFile::Status::NoLocks;
        if (!hold.ok()) {
            how = RecordFileOpen::LockUnavailable;
            r.ReadOnly = true;
        } else if (LayoutInPlace(p)) {
            // A journal left behind can only be replayed by a copy that may
            // write, and the tail only cut in the layout the records have: a
            // new design put in place since the ScreenFile was read is not.
            ReplayJournal(r.File, JournalPath(base), p.Fields.RecordLength, listings);
            CountRecords(p);  // a blank tail is cut off now, while no other copy writes
        }
    }
    r.NextRecordNumber = CountRecords(p);
    r.Order.clear();  // built by the sort that needs it, not for every opening
    EmptyCache(p);
    r.Cache.Time = p.Clock.Seconds();
    return how;
}

void CloseRecordFile(DatafileContext& p) {
    CloseHistory(p);
    p.Records.File.Close();
    p.Records.Lock.Close();
    EmptyCache(p);
}

namespace {

// The bytes of the records up to the last that is not blank; `stored` is
// set to the size of the file.
int64_t RecordBytes(platform::File& file, int L, int64_t& stored) {
    stored = file.Size();
    int64_t size = stored / L * L;
    // The last record alone first: it almost always holds data, and every
    // pass over the records counts on each block it reads. A blank tail is
    // then looked through from the end in reads of about 64 KB, so that a
    // long one costs few reads.
    int64_t perRead = 1;
    std::string block;
    while (size >= L) {
        const int64_t records = std::min(perRead, size / L);
        const int64_t from = size - records * L;
        block.resize(static_cast<size_t>(records * L));
        // A record cut short by the end of the file counts as blank.
        const int64_t whole = static_cast<int64_t>(file.ReadAt(from, block.data(), block.size())) / L;
        int64_t k = whole;
        while (k > 0 && IsBlankRecord(std::string_view(block).substr(static_cast<size_t>((k - 1) * L),
                                                                      static_cast<size_t>(L))))
            --k;
        if (k > 0) {
            size = from + k * L;
            break;
        }
        size = from;
        perRead = std::max<int64_t>(1, 65536 / L);
    }
    return size;
}

}  // namespace

int CountRecords(platform::File& file, int L, bool cutTail) {
    if (L <= 0) return 1;
    int64_t stored = 0;
    int64_t size = RecordBytes(file, L, stored);
    // Every copy writes at the count it makes under the datafile's lock, so
    // the tail is cut only by a holder of that lock.
    if (stored != size && cutTail && file.Writable()) file.Truncate(size);
    return static_cast<int>(std::min<int64_t>(size / L, int64_t{1} << 30)) + 1;
}

int CountRecords(DatafileContext& p) {
    RecordState& r = p.Records;
    const bool onNewRecord = r.CurrentRecord != 0 && r.CurrentRecord == r.NextRecordNumber && r.StoredRecord.empty();
    r.NextRecordNumber = CountRecords(r.File, p.Fields.RecordLength, r.Lock.Held());
    r.CountedNext = r.NextRecordNumber;
    if (onNewRecord) r.CurrentRecord = r.NextRecordNumber;
    return r.NextRecordNumber;
}

bool RecordFileInPlace(DatafileContext& p) {
    platform::File& f = p.Records.File;
    const std::optional<platform::FileIdentity> named = platform::IdentityOf(f.path());
    return named && *named == f.Identity() && f.LinkCount() > 0;
}

bool BeyondRecordLimit(const DatafileContext& p) { return p.Records.NextRecordNumber - 1 > MaxRecords; }

namespace {

// The record layout of a table: its field widths.
bool SameLayout(const FieldTable& a, const FieldTable& b) {
    if (a.FieldCount != b.FieldCount || a.RecordLength != b.RecordLength) return false;
    for (int i = 1; i <= a.FieldCount; ++i)
        if (a.At(i).Width != b.At(i).Width) return false;
    return true;
}

}  // namespace

bool LayoutInPlace(DatafileContext& p) {
    RecordState& r = p.Records;
    const std::string screen = p.Settings.DatafileName + ".SCR";
    const std::optional<platform::FileIdentity> named = platform::IdentityOf(screen);
    if (!named) return false;
    if (named == r.ScreenIdentity) return true;
    // Rewritten (new macros, or a new design): the same layout is all that counts.
    const auto bytes = platform::ReadWholeFile(screen);
    if (!bytes) throw platform::IoError("read", screen, "it cannot be read");
    FieldTable onDisk;
    if (!ParseScreenFile(*bytes, onDisk, LoadPurpose::DataEntry) || !SameLayout(onDisk, p.Fields)) return false;
    r.ScreenIdentity = named;
    return true;
}

bool DatafileInPlace(DatafileContext& p) {
    return p.Records.File.IsOpen() && RecordFileInPlace(p) && LayoutInPlace(p);
}

StoreResult CheckRecordFile(DatafileContext& p) {
    try {
        if (!DatafileInPlace(p)) return StoreResult::FileReplaced;
        CountRecords(p);
    } catch (const platform::IoError& e) {
        p.Records.Failure = e;
        return StoreResult::WriteFailed;
    }
    return BeyondRecordLimit(p) ? StoreResult::TooManyRecords : StoreResult::Stored;
}

std::string ReadStoredRecord(DatafileContext& p, int n) {
    const int L = p.Fields.RecordLength;
    if (L <= 0 || n < 1) return {};
    std::string record(static_cast<size_t>(L), '\0');
    const size_t got = p.Records.File.ReadAt(static_cast<int64_t>(n - 1) * L, record.data(), record.size());
    if (got < record.size()) record.clear();
    return record;
}

// A read at least this large has its pages made in one go.
constexpr size_t PopulateBytes = 1024 * 1024;

std::string ReadStoredRecords(DatafileContext& p, int first, int count) {
    const int L = p.Fields.RecordLength;
    if (L <= 0 || first < 1) return {};
    const int held = std::clamp(CountRecords(p) - first, 0, std::max(count, 0));
    const size_t bytes = static_cast<size_t>(held) * static_cast<size_t>(L);
    std::string records;
    if (bytes >= PopulateBytes) {
        records.reserve(bytes);
        platform::PopulatePages(records.data(), bytes);
    }
    ReadStoredRun(p, first, held, records);
    return records;
}

void ReadStoredRun(DatafileContext& p, int first, int count, std::string& records) {
    const int L = p.Fields.RecordLength;
    if (L <= 0 || first < 1 || count < 1) {
        records.clear();
        return;
    }
    // Resized, not emptied first: the room a piece before left is not filled again.
    records.resize(static_cast<size_t>(count) * static_cast<size_t>(L));
    const size_t got = p.Records.File.ReadAt(static_cast<int64_t>(first - 1) * L, records.data(), records.size());
    records.resize(got / static_cast<size_t>(L) * static_cast<size_t>(L));
}

namespace {

// The record count a block read from record n goes by, and whether the
// records were counted for it. The count bounds only a block that reaches
// the last record: one short of it reads the same records whatever another
// copy did meanwhile, so it takes the count as it stands. The records are
// counted again for the block that reaches the end (records added since are
// passed on to, a blank tail is not), and for one that comes back short
// (records cut off since).
int CountForBlock(DatafileContext& p, int n, bool& counted) {
    RecordState& r = p.Records;
    const int L = p.Fields.RecordLength;
    const int standing = r.NextRecordNumber - 1;
    counted = !(r.CountedNext == r.NextRecordNumber && static_cast<int64_t>(n) + CacheReadAheadBytes / L < standing);
    return counted ? CountRecords(p) - 1 : standing;
}

// Where record n starts in the block cache, read into it when it is not
// there; nullptr beyond the last record.
inline const char* CachedRecord(DatafileContext& p, int n) {
    RecordState& r = p.Records;
    const int L = p.Fields.RecordLength;
    if (L <= 0 || n < 1) return nullptr;
    ExpireCache(p);
    if (!InCache(r.Cache, n)) {
        bool counted = false;
        const int count = CountForBlock(p, n, counted);
        if (n > count) return nullptr;
        if (!RefillCache(p, n, count) && !counted) CountRecords(p);
        if (!InCache(r.Cache, n)) return nullptr;
    }
    return r.Cache.Bytes.data() + static_cast<size_t>(n - r.Cache.First) * static_cast<size_t>(L);
}

}  // namespace

std::string_view PeekRecord(DatafileContext& p, int n) {
    const char* record = CachedRecord(p, n);
    return record ? std::string_view(record, static_cast<size_t>(p.Fields.RecordLength)) : std::string_view();
}

std::string_view PeekRecords(DatafileContext& p, int n) {
    const char* record = CachedRecord(p, n);
    const std::string& bytes = p.Records.Cache.Bytes;
    return record ? std::string_view(record, static_cast<size_t>(bytes.data() + bytes.size() - record))
                  : std::string_view();
}

std::string GetRecord(DatafileContext& p, int n) { return std::string(PeekRecord(p, n)); }

std::string JoinValues(const FieldTable& t) {
    std::string record;
    record.reserve(static_cast<size_t>(std::max(t.RecordLength, 0)));
    for (const FieldDef& f : t.Fields()) {
        std::string v = f.Value;
        v.resize(static_cast<size_t>(f.Width), ' ');
        record += v;
    }
    return record;
}

bool PutRecord(DatafileContext& p, std::string record, int& n) {
    RecordState& r = p.Records;
    const int L = p.Fields.RecordLength;
    if (record.empty()) record = JoinValues(p.Fields);
    // A record of the wrong length would spill into its neighbour.
    record.resize(static_cast<size_t>(std::max(L, 0)), ' ');
    DatafileHold hold(p);
    if (!hold.ok()) return false;
    int next = CountRecords(r.File, L, true);
    if (n == r.NextRecordNumber) n = next;
    r.NextRecordNumber = next;
    // Never past the record after the last (that would leave a gap of NULs),
    // and nothing at all in a file of more records than can be written.
    if (L <= 0 || n < 1 || n > MaxRecords || n > next || BeyondRecordLimit(p)) return false;
    const int64_t offset = static_cast<int64_t>(n - 1) * L;
    try {
        if (n < next) {
            RewriteStored(r.File, JournalPath(p.Settings.DatafileName), offset, record, L);
        } else {
            r.File.WriteAt(offset, record.data(), record.size());  // a torn append is cut off as partial
            r.File.Sync();
        }
    } catch (const platform::IoError&) {
        // An append that failed part-way leaves no partial record behind.
        if (n >= next) {
            try {
                if (r.File.Size() > offset) r.File.Truncate(offset);
            } catch (const platform::IoError&) {
                // The partial tail is ignored by counting anyway.
            }
        }
        throw;
    }
    NoteWritten(p, n, record);
    return true;
}

void PutRecordRun(DatafileContext& p, int first, std::string_view records) {
    RecordState& r = p.Records;
    const int L = p.Fields.RecordLength;
    if (L <= 0 || first < 1) return;
    const int count = std::min(static_cast<int>(records.size() / static_cast<size_t>(L)), MaxRecords - first + 1);
    const int perRun = std::max(1, static_cast<int>(RunBytes / static_cast<size_t>(L)));
    DatafileHold hold(p);
    if (!hold.ok()) throw *p.Records.Failure;
    int done = 0;
    while (done < count) {
        const int piece = std::min(perRun, count - done);
        const int64_t start = static_cast<int64_t>(first - 1 + done) * L;
        const std::string_view bytes = records.substr(static_cast<size_t>(done) * L, static_cast<size_t>(piece) * L);
        r.NextRecordNumber = CountRecords(r.File, L, true);  // every write recounts
        RewriteStored(r.File, JournalPath(p.Settings.DatafileName), start, bytes, L);
        // The records of the piece that the cache holds are brought up to date.
        RecordCache& c = r.Cache;
        const int n0 = first + done;
        for (int n = std::max(n0, c.First); c.First > 0 && n <= std::min(n0 + piece - 1, c.Last); ++n)
            c.Bytes.replace(static_cast<size_t>(n - c.First) * L, static_cast<size_t>(L),
                            bytes.substr(static_cast<size_t>(n - n0) * L, static_cast<size_t>(L)));
        done += piece;
    }
}

void ForgetCachedRecords(DatafileContext& p) { EmptyCache(p); }

RecordRunBatch::RecordRunBatch(DatafileContext& p)
    : P_(p),
      Hold_(p),
      Journal_(p.Records.File, JournalPath(p.Settings.DatafileName), p.Fields.RecordLength) {}

void RecordRunBatch::Add(int first, std::string_view records) {
    const int L = P_.Fields.RecordLength;
    if (L <= 0 || first < 1 || records.empty()) return;
    Journal_.Add(static_cast<int64_t>(first - 1) * L, records);
}

void RecordRunBatch::Add(int first, std::string_view before, std::string_view records) {
    const int L = P_.Fields.RecordLength;
    if (L <= 0 || first < 1 || records.empty()) return;
    Journal_.Add(static_cast<int64_t>(first - 1) * L, before, records);
}

void RecordRunBatch::Commit() {
    try {
        Journal_.Commit();
    } catch (const platform::IoError&) {
        EmptyCache(P_);
        throw;
    }
    EmptyCache(P_);  // the records written are read afresh
}

void CutRecordsFrom(DatafileContext& p, int first) {
    RecordState& r = p.Records;
    const int L = p.Fields.RecordLength;
    if (L <= 0 || first < 1) return;
    DatafileHold hold(p);
    if (!hold.ok()) throw *p.Records.Failure;
    const int64_t size = static_cast<int64_t>(first - 1) * L;
    if (r.File.Size() > size) {
        r.File.Truncate(size);
        r.File.Sync();
    }
    EmptyCache(p);
    CountRecords(p);
}

void SplitRecord(DatafileContext& p, const std::string& record) {
    FieldTable& t = p.Fields;
    if (record.empty()) {
        for (FieldDef& f : t.Fields()) {
            f.Value.assign(static_cast<size_t>(f.Width), ' ');
            f.CalcOff = 0;
        }
        return;
    }
    const char* bytes = record.data();
    const size_t size = record.size();
    size_t pos = 0;
    for (FieldDef& f : t.Fields()) {
        const size_t w = static_cast<size_t>(f.Width);
        // In place: the values keep their storage from record to record.
        std::string& v = f.Value;
        if (pos + w <= size) {
            // The whole field is in the record: copied over the old value.
            if (v.size() != w) v.resize(w);
            platform::CopyShort(v.data(), bytes + pos, w);
        } else {
            if (pos < size) v.assign(record, pos, w);
            else v.clear();
            v.resize(w, ' ');
        }
        pos += w;
        if (!f.Calculation.empty()) f.CalcOff = 1;
    }
}

StoreResult RewriteRecord(DatafileContext& p, int n, std::string_view expected, std::string record) {
    const int L = p.Fields.RecordLength;
    record.resize(static_cast<size_t>(std::max(L, 0)), ' ');
    DatafileHold hold(p);  // from the check to the write
    if (!hold.ok()) return StoreResult::WriteFailed;
    const StoreResult check = CheckRecordFile(p);
    if (check != StoreResult::Stored) return check;
    try {
        if (n < 1 || n >= p.Records.NextRecordNumber) {
            EmptyCache(p);  // what was read of it is out of date
            return StoreResult::RecordGone;
        }
        if (ReadStoredRecord(p, n) != expected) {
            EmptyCache(p);
            return StoreResult::RecordChanged;
        }
        RewriteAt(p, n, record);
        RecordRun(p, n, expected, record, p.Records.NextRecordNumber, p.Records.NextRecordNumber);
    } catch (const platform::IoError& e) {
        p.Records.Failure = e;
        return StoreResult::WriteFailed;
    }
    return StoreResult::Stored;
}

namespace {

// Appends `record` right after the records the file holds now; n is set to
// its number.
StoreResult AppendRecord(DatafileContext& p, const std::string& record, int& n) {
    RecordState& r = p.Records;
    const int L = p.Fields.RecordLength;
    DatafileHold hold(p);  // from the count to the write
    if (!hold.ok()) return StoreResult::WriteFailed;
    const StoreResult check = CheckRecordFile(p);
    if (check != StoreResult::Stored) return check;
    const int next = r.NextRecordNumber;
    if (next > MaxRecords) return StoreResult::FileFull;
    const int64_t offset = static_cast<int64_t>(next - 1) * L;
    try {
        r.File.WriteAt(offset, record.data(), record.size());  // a torn append is cut off as partial
        if (!r.SyncLater) r.File.Sync();  // said saved: kept through a power cut
    } catch (const platform::IoError& e) {
        r.Failure = e;
        // An append that failed part-way leaves no partial record behind.
        try {
            if (r.File.Size() > offset) r.File.Truncate(offset);
        } catch (const platform::IoError&) {
            // The partial tail is ignored by counting anyway.
        }
        return StoreResult::WriteFailed;
    }
    EmptyCache(p);
    n = next;
    r.NextRecordNumber = next + 1;
    RecordRun(p, n, std::string(record.size(), ' '), record, next, next + 1);
    return n >= MaxRecords ? StoreResult::StoredLast : StoreResult::Stored;
}

}  // namespace

StoreResult StoreRecord(DatafileContext& p, StoreAs as) {
    RecordState& r = p.Records;
    if (r.CurrentRecord == 0) return StoreResult::Stored;
    std::string record = JoinValues(p.Fields);
    record.resize(static_cast<size_t>(std::max(p.Fields.RecordLength, 0)), ' ');
    // A new record has no stored bytes; a copy (Ctrl-F1) is made the new
    // record while another record's values are still shown.
    const bool isNew = as == StoreAs::NewRecord || r.StoredRecord.empty() ||
                       (r.CurrentRecord == r.NextRecordNumber && r.ShownRecord != r.CurrentRecord);
    if (!isNew) {
        const StoreResult result = RewriteRecord(p, r.CurrentRecord, r.StoredRecord, record);
        if (result == StoreResult::Stored) r.StoredRecord = record;
        return result;
    }
    const bool onNewRecord = r.CurrentRecord == r.NextRecordNumber;
    int n = 0;
    const StoreResult result = AppendRecord(p, record, n);
    if (result == StoreResult::Stored || result == StoreResult::StoredLast) {
        r.CurrentRecord = n;
        r.StoredRecord = record;
        r.ShownRecord = n;
    } else if (onNewRecord) {
        r.CurrentRecord = r.NextRecordNumber;  // still the new record, after the records counted now
    }
    return result;
}

void LoadCurrentRecord(DatafileContext& p) {
    RecordState& r = p.Records;
    r.ShownRecord = 0;
    r.RecordClean = true;
    if (r.CurrentRecord != 0 && r.CurrentRecord == r.NextRecordNumber) {
        // The new record comes after whatever other copies have added.
        r.StoredRecord.clear();
        CountRecords(p);
        return;
    }
    r.StoredRecord.assign(PeekRecord(p, r.CurrentRecord));  // into the storage it already has
    if (r.StoredRecord.empty() && r.CurrentRecord > r.NextRecordNumber) r.CurrentRecord = r.NextRecordNumber;
}

void SplitStoredRecord(DatafileContext& p) {
    RecordState& r = p.Records;
    if (r.CurrentRecord == r.ShownRecord) return;
    SplitRecord(p, r.StoredRecord);
    if (!r.StoredRecord.empty()) r.ShownRecord = r.CurrentRecord;
}

namespace {

// Other copies writing between the move and the blanking make the delete
// move again; this many times at most.
constexpr int DeleteAttempts = 4;

DeleteResult DeleteChecked(DatafileContext& p, int n, std::string_view expected) {
    RecordState& r = p.Records;
    const int L = p.Fields.RecordLength;
    DatafileHold hold(p);  // the move and the blanking are one change
    if (!hold.ok()) return DeleteResult::WriteFailed;
    switch (CheckRecordFile(p)) {
        case StoreResult::Stored: break;
        case StoreResult::FileReplaced: return DeleteResult::FileReplaced;
        case StoreResult::TooManyRecords: return DeleteResult::TooManyRecords;
        default: return DeleteResult::WriteFailed;
    }
    if (n < 1 || n >= r.NextRecordNumber) return DeleteResult::RecordGone;
    if (ReadStoredRecord(p, n) != expected) return DeleteResult::RecordChanged;
    const std::string blank(static_cast<size_t>(L), '\0');
    const std::string deleted(expected);
    std::string movedIn;  // the record moved into place n, if any
    for (int attempt = 0; attempt < DeleteAttempts; ++attempt) {
        const int last = r.NextRecordNumber - 1;
        if (n > last) return DeleteResult::Unfinished;
        // Read from the file: the cache may hold an old last record.
        const std::string moved = ReadStoredRecord(p, last);
        // The last record is copied into the gap before it is blanked, so that
        // an interruption between the two writes leaves it twice, never lost.
        if (n < last) {
            RewriteAt(p, n, moved);
            movedIn = moved;
        }
        // Blanked only while it is still the record moved and still the last.
        CountRecords(p);
        if (r.NextRecordNumber - 1 == last && ReadStoredRecord(p, last) == moved) {
            RewriteAt(p, last, blank);
            CountRecords(p);  // and cut off
            // For Ctrl-U, once the delete is whole: the record moved, then the gap at the end.
            if (!movedIn.empty()) RecordRun(p, n, deleted, movedIn, last + 1, last + 1);
            RecordRun(p, last, moved, blank, last + 1, r.NextRecordNumber);
            return DeleteResult::Deleted;
        }
        // Nothing written yet when it was the last: only record n must still be as read.
        if (n == last && ReadStoredRecord(p, n) != expected) return DeleteResult::RecordChanged;
    }
    return DeleteResult::Unfinished;
}

}  // namespace

DeleteResult DeleteStoredRecord(DatafileContext& p, int n, std::string_view expected) {
    DeleteResult result;
    try {
        result = DeleteChecked(p, n, expected);
    } catch (const platform::IoError& e) {
        p.Records.Failure = e;
        result = DeleteResult::WriteFailed;
    }
    EmptyCache(p);
    p.Records.ShownRecord = 0;
    return result;
}

bool SyncRecordFile(DatafileContext& p) {
    p.Records.SyncLater = false;
    try {
        if (p.Records.File.IsOpen() && p.Records.File.Writable()) p.Records.File.Sync();
    } catch (const platform::IoError& e) {
        p.Records.Failure = e;
        return false;
    }
    return true;
}

void InitOrder(DatafileContext& p, int count) {
    std::vector<int>& order = p.Records.Order;
    order.assign(static_cast<size_t>(std::max(count, 0)) + 1, 0);
    for (int i = 1; i <= count; ++i) order[static_cast<size_t>(i)] = i;
}

}  // namespace vora
