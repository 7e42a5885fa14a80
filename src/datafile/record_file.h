// The RecordFile (NAME.QBX): fixed-length records without header or marks,
// record n at offset (n - 1) x RecordLength. Every access goes through these
// routines: they keep the count, the block cache and the screen in step.
#pragma once

#include <string>
#include <string_view>

namespace vora {

struct Program;
struct FieldTable;
namespace platform {
class File;
}

// How the RecordFile was opened, or why it was not.
enum class RecordFileOpen {
    ReadWrite,
    ReadOnly,           // opened for reading: the file cannot be written
    DirectoryReadOnly,  // opened for reading: its directory cannot be written
    NotRegular,         // not opened: the name is a directory or a device
    NoPermission,       // not opened: the file cannot be read
    CannotCreate,       // not opened: missing, and its directory cannot be written
};
// True when the RecordFile was opened, for writing or for viewing.
constexpr bool Opened(RecordFileOpen how) {
    return how == RecordFileOpen::ReadWrite || how == RecordFileOpen::ReadOnly ||
           how == RecordFileOpen::DirectoryReadOnly;
}

// Opens DatafileName + ".QBX" (created when missing), counts it, fills the
// record order and empties the cache. A file opened for reading sets
// RecordState::ReadOnly. Throws platform::IoError when reading fails.
RecordFileOpen OpenRecordFile(Program& p);
void CloseRecordFile(Program& p);

// Cuts blank records (blanks and NULs only) and a partial record off the end
// of `file` and returns the record count + 1.
int CountRecords(platform::File& file, int recordLength);
// The same for the open RecordFile; also refreshes NextRecordNumber.
int CountRecords(Program& p);

// Record n (RecordLength bytes), or empty beyond the last record.
std::string GetRecord(Program& p, int n);

// Writes record n; an empty `record` is built from the field values. When n
// is NextRecordNumber the record goes right after the last one and n is set
// to its number. Returns false (nothing written) for a number outside
// 1..MaxRecords. Throws platform::IoError when the write fails; a failed
// append leaves the file as it was.
bool PutRecord(Program& p, std::string record, int& n);

// Writes `records`, a whole number of records, over the stored records from
// `first` on: a batch pass stores a run of consecutive records this way, in
// pieces of up to 64 KB that a kill leaves wholly old or wholly new. Every
// write recounts first. Throws platform::IoError when a write fails (the
// pieces before it stay).
void PutRecordRun(Program& p, int first, std::string_view records);

// Record n as a view into the block cache, valid until the next record
// access; empty beyond the last record. For passes over many records.
std::string_view PeekRecord(Program& p, int n);

// The field values joined at their widths.
std::string JoinValues(const FieldTable& t);
// Cuts `record` into the field values; empty gives blanks.
void SplitRecord(Program& p, const std::string& record);

// Writes the field values as the current record, or appends them when the
// current record is the new one (which then becomes a stored record).
enum class StoreResult {
    Stored,
    StoredLast,   // stored, and the file now holds the most records it can
    WriteFailed,  // nothing stored: the write failed
    FileFull,     // nothing stored: the file holds the most records it can
};
StoreResult StoreRecord(Program& p);

// StoredRecord read afresh for CurrentRecord, to be split into the fields.
void LoadCurrentRecord(Program& p);
// Splits StoredRecord into the field values unless the current record is
// already the one shown (its edits are kept then).
void SplitStoredRecord(Program& p);

// Deletes record n by moving the last record into its place, then blanking
// the last one. Throws platform::IoError when a write fails.
void DeleteStoredRecord(Program& p, int n);

// Fills the record order table with 1..count.
void InitOrder(Program& p, int count);

}  // namespace vora
