#include "datafile/record_file.h"

#include <algorithm>

#include "app/program.h"
#include "datafile/record_journal.h"
#include "datafile/screen_file.h"

namespace vora {
namespace {

bool IsBlankRecord(std::string_view r) {
    return std::all_of(r.begin(), r.end(), [](char c) { return c == ' ' || c == '\0'; });
}

void EmptyCache(Program& p) {
    p.records.cache.first = p.records.cache.last = 0;
    p.records.cache.bytes.clear();
}

void ExpireCache(Program& p) {
    RecordCache& c = p.records.cache;
    int64_t now = p.clock.Seconds();
    if (now - c.time > CacheLifetimeSeconds) {
        EmptyCache(p);
        c.time = now;
    }
}

bool InCache(const RecordCache& c, int n) { return c.first > 0 && n >= c.first && n <= c.last; }

// Reads the block of about 4 KB that holds record n, ending at n when the
// reader moves backwards, so that paging either way reads once per block.
void RefillCache(Program& p, int n, int count) {
    RecordCache& c = p.records.cache;
    const int L = p.fields.RecordLength;
    // A pass that keeps running on past the block in either direction reads
    // ahead in blocks that double up to 64 KB: fewer reads and recounts,
    // and still a bounded cache.
    const bool onwards = c.first > 0 && (n == c.last + 1 || n == c.first - 1);
    c.streak = onwards ? std::min(c.streak + 1, 5) : 0;
    const int base = std::max(CacheBlockBytes / L, 1);
    const int most = std::max(CacheReadAheadBytes / L, base);
    int k = std::clamp(std::min(base << std::max(c.streak - 1, 0), most), 1, std::max(count, 1));
    int first = (c.first > 0 && n < c.first) ? n - k + 1 : n;
    first = std::max(first, 1);
    if (first + k - 1 > count) first = std::max(count - k + 1, 1);
    c.bytes.resize(static_cast<size_t>(L) * static_cast<size_t>(k));
    size_t got = p.records.file.ReadAt(static_cast<int64_t>(first - 1) * L, c.bytes.data(), c.bytes.size());
    int held = static_cast<int>(got / static_cast<size_t>(L));
    c.bytes.resize(static_cast<size_t>(held) * static_cast<size_t>(L));
    c.first = held > 0 ? first : 0;
    c.last = held > 0 ? first + held - 1 : 0;
}

// Stored records are rewritten in runs of at most this many bytes.
constexpr size_t kRunBytes = 64 * 1024;

}  // namespace

void OpenRecordFile(Program& p) {
    RecordState& r = p.records;
    std::string name = p.settings.DatafileName + ".QBX";
    if (!platform::IsRegularFile(name)) platform::File(name, platform::File::Mode::Append).Close();
    r.file.Open(name, platform::File::Mode::ReadWrite);
    ReplayJournal(r.file, JournalPath(p.settings.DatafileName), p.fields.RecordLength);
    r.NextRecordNumber = CountRecords(p);
    InitOrder(p, r.NextRecordNumber - 1);
    EmptyCache(p);
    r.cache.time = p.clock.Seconds();
}

void CloseRecordFile(Program& p) {
    p.records.file.Close();
    EmptyCache(p);
}

int CountRecords(platform::File& file, int L) {
    if (L <= 0) return 1;
    const int64_t stored = file.Size();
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
    if (stored != size) file.Truncate(size);
    return static_cast<int>(std::min<int64_t>(size / L, int64_t{1} << 30)) + 1;
}

int CountRecords(Program& p) {
    p.records.NextRecordNumber = CountRecords(p.records.file, p.fields.RecordLength);
    return p.records.NextRecordNumber;
}

std::string_view PeekRecord(Program& p, int n) {
    RecordState& r = p.records;
    const int L = p.fields.RecordLength;
    if (L <= 0 || n < 1) return {};
    ExpireCache(p);
    if (!InCache(r.cache, n)) {
        int count = CountRecords(p) - 1;
        if (n > count) return {};
        RefillCache(p, n, count);
        if (!InCache(r.cache, n)) return {};
    }
    return std::string_view(r.cache.bytes)
        .substr(static_cast<size_t>(n - r.cache.first) * static_cast<size_t>(L), static_cast<size_t>(L));
}

std::string GetRecord(Program& p, int n) { return std::string(PeekRecord(p, n)); }

std::string JoinValues(const FieldTable& t) {
    std::string record;
    record.reserve(static_cast<size_t>(std::max(t.RecordLength, 0)));
    for (int i = 1; i <= t.FieldCount; ++i) {
        std::string v = t.value[i];
        v.resize(static_cast<size_t>(t.width[i]), ' ');
        record += v;
    }
    return record;
}

bool PutRecord(Program& p, std::string record, int& n) {
    RecordState& r = p.records;
    const int L = p.fields.RecordLength;
    if (record.empty()) record = JoinValues(p.fields);
    // A record of the wrong length would spill into its neighbour.
    record.resize(static_cast<size_t>(std::max(L, 0)), ' ');
    int next = CountRecords(r.file, L);
    if (n == r.NextRecordNumber) n = next;
    r.NextRecordNumber = next;
    if (L <= 0 || n < 1 || n > MaxRecords) return false;
    const int64_t offset = static_cast<int64_t>(n - 1) * L;
    try {
        if (n < next) {
            RewriteStored(r.file, JournalPath(p.settings.DatafileName), offset, record, L);
        } else {
            r.file.WriteAt(offset, record.data(), record.size());  // a torn append is cut off as partial
        }
    } catch (const platform::IoError&) {
        // An append that failed part-way leaves no partial record behind.
        if (n >= next) {
            try {
                if (r.file.Size() > offset) r.file.Truncate(offset);
            } catch (const platform::IoError&) {
                // The partial tail is ignored by counting anyway.
            }
        }
        throw;
    }
    if (InCache(r.cache, n)) {
        r.cache.bytes.replace(static_cast<size_t>(n - r.cache.first) * static_cast<size_t>(L),
                              static_cast<size_t>(L), record);
    } else {
        EmptyCache(p);
    }
    return true;
}

void PutRecordRun(Program& p, int first, std::string_view records) {
    RecordState& r = p.records;
    const int L = p.fields.RecordLength;
    if (L <= 0 || first < 1) return;
    const int count = std::min(static_cast<int>(records.size() / static_cast<size_t>(L)), MaxRecords - first + 1);
    const int perRun = std::max(1, static_cast<int>(kRunBytes / static_cast<size_t>(L)));
    int done = 0;
    while (done < count) {
        const int piece = std::min(perRun, count - done);
        const int64_t start = static_cast<int64_t>(first - 1 + done) * L;
        const std::string_view bytes = records.substr(static_cast<size_t>(done) * L, static_cast<size_t>(piece) * L);
        r.NextRecordNumber = CountRecords(r.file, L);  // every write recounts
        RewriteStored(r.file, JournalPath(p.settings.DatafileName), start, bytes, L);
        // The records of the piece that the cache holds are brought up to date.
        RecordCache& c = r.cache;
        const int n0 = first + done;
        for (int n = std::max(n0, c.first); c.first > 0 && n <= std::min(n0 + piece - 1, c.last); ++n)
            c.bytes.replace(static_cast<size_t>(n - c.first) * L, static_cast<size_t>(L),
                            bytes.substr(static_cast<size_t>(n - n0) * L, static_cast<size_t>(L)));
        done += piece;
    }
}

void SplitRecord(Program& p, const std::string& record) {
    FieldTable& t = p.fields;
    size_t pos = 0;
    for (int i = 1; i <= t.FieldCount; ++i) {
        const size_t w = static_cast<size_t>(t.width[i]);
        if (record.empty()) {
            t.value[i].assign(w, ' ');
            t.calcOff[i] = 0;
            continue;
        }
        // In place: the values keep their storage from record to record.
        std::string& v = t.value[i];
        if (pos < record.size()) v.assign(record, pos, w);
        else v.clear();
        v.resize(w, ' ');
        pos += w;
        if (!t.calculation[i].empty()) t.calcOff[i] = 1;
    }
}

StoreResult StoreRecord(Program& p) {
    RecordState& r = p.records;
    if (r.CurrentRecord == 0) return StoreResult::Stored;
    const bool isNew = r.CurrentRecord == r.NextRecordNumber;
    bool written = false;
    try {
        written = PutRecord(p, {}, r.CurrentRecord);
    } catch (const platform::IoError&) {
        return StoreResult::WriteFailed;
    }
    if (!written) {
        // The file is full: never write over a stored record.
        if (isNew) r.CurrentRecord = r.NextRecordNumber;
        return StoreResult::FileFull;
    }
    if (!isNew) {
        r.StoredRecord = JoinValues(p.fields);
        return StoreResult::Stored;
    }
    r.NextRecordNumber = r.CurrentRecord + 1;
    r.StoredRecord = GetRecord(p, r.CurrentRecord);
    r.ShownRecord = r.CurrentRecord;
    return r.CurrentRecord >= MaxRecords ? StoreResult::StoredLast : StoreResult::Stored;
}

void LoadCurrentRecord(Program& p) {
    RecordState& r = p.records;
    r.ShownRecord = 0;
    r.StoredRecord = GetRecord(p, r.CurrentRecord);
    r.RecordClean = true;
}

void SplitStoredRecord(Program& p) {
    RecordState& r = p.records;
    if (r.CurrentRecord == r.ShownRecord) return;
    SplitRecord(p, r.StoredRecord);
    if (!r.StoredRecord.empty()) r.ShownRecord = r.CurrentRecord;
}

void DeleteStoredRecord(Program& p, int n) {
    RecordState& r = p.records;
    const int L = p.fields.RecordLength;
    const int last = CountRecords(p) - 1;
    if (n >= 1 && n <= last) {
        std::string moved = GetRecord(p, last);
        // The last record is copied into the gap before it is blanked, so that
        // an interruption between the two writes leaves it twice, never lost.
        int gap = n;
        if (gap < last) PutRecord(p, moved, gap);
        int tail = last;
        PutRecord(p, std::string(static_cast<size_t>(L), '\0'), tail);
        if (n == last) --r.NextRecordNumber;
    }
    EmptyCache(p);
    r.ShownRecord = 0;
}

void InitOrder(Program& p, int count) {
    std::vector<int>& order = p.records.order;
    order.assign(static_cast<size_t>(std::max(count, 0)) + 1, 0);
    for (int i = 1; i <= count; ++i) order[static_cast<size_t>(i)] = i;
}

}  // namespace vora
