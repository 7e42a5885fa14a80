// The RecordFile (NAME.QBX): fixed-length records without header or marks,
// record n at offset (n - 1) x RecordLength. Every access goes through these
// routines: they keep the count, the block cache and the screen in step.
#pragma once

#include <string>
#include <string_view>

#include "datafile/datafile_lock.h"
#include "datafile/record_journal.h"
#include "platform/files.h"

namespace vora {

struct DatafileContext;
struct FieldTable;

// How the RecordFile was opened, or why it was not.
enum class RecordFileOpen {
    ReadWrite,
    ReadOnly,           // opened for reading: the file cannot be written
    DirectoryReadOnly,  // opened for reading: its directory cannot be written
    NotRegular,         // not opened: the name is a directory or a device
    NoPermission,       // not opened: the file cannot be read
    CannotCreate,       // not opened: missing, and its directory cannot be written
    LockUnavailable,    // opened for reading: its lock file (NAME.LCK) cannot be had
};
// True when the RecordFile was opened, for writing or for viewing.
constexpr bool Opened(RecordFileOpen how) {
    return how == RecordFileOpen::ReadWrite || how == RecordFileOpen::ReadOnly ||
           how == RecordFileOpen::DirectoryReadOnly || how == RecordFileOpen::LockUnavailable;
}

// Opens DatafileName + ".QBX" (created when missing), counts it, fills the
// record order and empties the cache. A file opened for reading sets
// RecordState::ReadOnly. Throws platform::IoError when reading fails.
// `listings` are those of the opening (see platform::DirectoryListings).
RecordFileOpen OpenRecordFile(DatafileContext& p, platform::DirectoryListings* listings = nullptr);
void CloseRecordFile(DatafileContext& p);

// The record count + 1 of `file`: blank records (blanks and NULs only) and
// a partial record at its end do not count. With `cutTail` (only while
// holding the datafile's lock) they are cut off.
int CountRecords(platform::File& file, int recordLength, bool cutTail = false);
// The same for the open RecordFile; also refreshes NextRecordNumber. The
// new record on screen stays the new one when another copy added records.
int CountRecords(DatafileContext& p);

// Record n (RecordLength bytes), or empty beyond the last record.
std::string GetRecord(DatafileContext& p, int n);

// Writes record n; an empty `record` is built from the field values. When n
// is NextRecordNumber the record goes right after the last one and n is set
// to its number. Returns false (nothing written) for a number outside
// 1..MaxRecords or past the record after the last, and when the file holds
// more records than can be written. Throws platform::IoError when the write
// fails; a failed append leaves the file as it was.
bool PutRecord(DatafileContext& p, std::string record, int& n);

// Writes `records`, a whole number of records, over the stored records from
// `first` on: a batch pass stores a run of consecutive records this way, in
// pieces of up to 4 MB that a kill leaves wholly old or wholly new. Every
// write recounts first. Throws platform::IoError when a write fails (the
// pieces before it stay).
void PutRecordRun(DatafileContext& p, int first, std::string_view records);

// Runs of stored records rewritten as one change, synced once (a replace
// pass): each run goes into the datafile's journal as it comes, and all are
// written by Commit. The datafile's lock is held from the first run to
// Commit. A batch given up (or a Commit that fails before the journal is on
// the disk) changes nothing. Throws platform::IoError.
class RecordRunBatch {
public:
    explicit RecordRunBatch(DatafileContext& p);
    bool locked() const { return Hold_.ok(); }
    void Add(int first, std::string_view records);
    // The same when the records' stored bytes, `before`, were just read
    // holding the lock: only the bytes that differ go into the journal.
    void Add(int first, std::string_view before, std::string_view records);
    void Commit();

private:
    DatafileContext& P_;
    DatafileHold Hold_;
    JournalBatch Journal_;
};

// Empties the block cache: the records are read from the file again.
void ForgetCachedRecords(DatafileContext& p);

// Removes the stored records from `first` on, in one cut of the file.
// Throws platform::IoError.
void CutRecordsFrom(DatafileContext& p, int first);

// Record n as a view into the block cache, valid until the next record
// access; empty beyond the last record. For passes over many records.
std::string_view PeekRecord(DatafileContext& p, int n);
// Record n and the records after it in the same cache block, as one view
// (a whole number of records); empty beyond the last record. Valid until
// the next record access. A pass takes the records a block at a time, so
// that the cache is looked up, and its expiry checked, once per block
// rather than at every record: a block is walked in a moment, far within
// the cache's lifetime. The caller stops at NextRecordNumber, as with
// PeekRecord (a block read earlier may reach past a count made since).
std::string_view PeekRecords(DatafileContext& p, int n);

// The field values joined at their widths.
std::string JoinValues(const FieldTable& t);
// Cuts `record` into the field values; empty gives blanks.
void SplitRecord(DatafileContext& p, const std::string& record);

// What a write found. Other copies of the program may share the datafile,
// so every write first checks, holding the datafile's lock, that the file is
// the one that was opened, in the layout on disk, and that the record it
// replaces is the one that was read.
enum class StoreResult {
    Stored,
    StoredLast,      // stored, and the file now holds the most records it can
    WriteFailed,     // nothing stored: the write failed
    FileFull,        // nothing stored: the file holds the most records it can
    FileReplaced,    // nothing stored: the datafile's RecordFile was replaced
                     // (restructured), renamed or removed since it was opened
    RecordChanged,   // nothing stored: the record in the file is not the one read
    RecordGone,      // nothing stored: the record is no longer in the file
    TooManyRecords,  // nothing stored: the file holds more records than can be
                     // written (it was made elsewhere)
};

// Whether the open RecordFile is still the file that has its name: same
// device and inode, not removed. Throws platform::IoError.
bool RecordFileInPlace(DatafileContext& p);
// Whether the ScreenFile that has the name holds the layout the records
// are read in (a new design saved by another copy does not).
bool LayoutInPlace(DatafileContext& p);
// Both: the open RecordFile and the layout it is read in are the datafile's
// own as it stands. Throws platform::IoError.
bool DatafileInPlace(DatafileContext& p);
// Whether a write may go ahead: the file in place, counted afresh, within
// the record limit. Stored when it may; else FileReplaced, TooManyRecords
// or WriteFailed (the file could not be examined).
StoreResult CheckRecordFile(DatafileContext& p);
// Whether the open RecordFile holds more records than can be written.
bool BeyondRecordLimit(const DatafileContext& p);

// Record n read from the file itself, not from the cache; empty when the
// file does not hold it whole. Throws platform::IoError.
std::string ReadStoredRecord(DatafileContext& p, int n);
// Up to `count` whole records from `first` on, read from the file itself
// and counted afresh. Throws platform::IoError.
std::string ReadStoredRecords(DatafileContext& p, int first, int count);
// Records first .. first + count - 1 read from the file itself into
// `records`, whose room is kept (a pass in pieces reads every piece into one
// buffer); fewer when the file ends before them. Not counted afresh: for a
// pass holding the lock that counted the records at its start. Throws
// platform::IoError.
void ReadStoredRun(DatafileContext& p, int first, int count, std::string& records);

// Writes `record` over stored record n, provided record n in the file is
// still `expected` (the bytes read when it was shown).
StoreResult RewriteRecord(DatafileContext& p, int n, std::string_view expected, std::string record);

// Writes the field values as the current record, or appends them when the
// current record is the new one (which then becomes a stored record). As a
// new record they go right after the records the file holds when written.
enum class StoreAs { Shown, NewRecord };
StoreResult StoreRecord(DatafileContext& p, StoreAs as = StoreAs::Shown);

// StoredRecord read afresh for CurrentRecord, to be split into the fields.
// The new record is counted afresh (it follows records added meanwhile),
// and a record that is no longer in the file gives the new record.
void LoadCurrentRecord(DatafileContext& p);
// Splits StoredRecord into the field values unless the current record is
// already the one shown (its edits are kept then).
void SplitStoredRecord(DatafileContext& p);

// Deletes record n by moving the last record into its place, then blanking
// the last one. Record n must still be `expected` in the file; the last
// record is read from the file, and blanked only when it is still the one
// moved and still the last (otherwise the move is done again with the
// record that is last now).
enum class DeleteResult {
    Deleted,
    WriteFailed,     // a write failed: the file holds every record, one maybe twice
    FileReplaced,    // nothing done: as for StoreResult
    RecordChanged,   // nothing done: record n is not the one read
    RecordGone,      // nothing done: record n is no longer in the file
    TooManyRecords,  // nothing done: as for StoreResult
    Unfinished,      // other writes kept coming between: record n holds a
                     // copy of a record that is still in the file as well
};
DeleteResult DeleteStoredRecord(DatafileContext& p, int n, std::string_view expected);

// Ends RecordState::SyncLater: the records written so far are put on the
// disk. False when the disk reports a failure.
bool SyncRecordFile(DatafileContext& p);

// Fills the record order table with 1..count.
void InitOrder(DatafileContext& p, int count);

}  // namespace vora
