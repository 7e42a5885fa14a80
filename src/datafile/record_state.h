// The open RecordFile, its record numbers, the block cache and the record order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/lock_file.h"

namespace vora {

constexpr int MaxRecords = 32767;
constexpr int CacheBlockBytes = 4096;
constexpr int CacheReadAheadBytes = 65536;  // the largest block a long pass reads
constexpr int CacheLifetimeSeconds = 30;

// One block of consecutive records read ahead in the direction of travel.
struct RecordCache {
    int First = 0;  // first and last record held; both 0 = empty
    int Last = 0;
    std::string Bytes;      // the records first..last, RecordLength bytes each
    int64_t Time = 0;       // clock seconds when the cache last expired
    int Streak = 0;         // refills in a row that ran on from the block before
};

struct RecordState {
    platform::File File;       // NAME.QBX, open while the datafile is open
    platform::LockFile Lock;   // NAME.LCK, taken for every write (datafile/datafile_lock.h)
    // The ScreenFile the layout was read from; one with another identity is
    // read again before a write, to see that it holds the same layout.
    std::optional<platform::FileIdentity> ScreenIdentity;
    int CurrentRecord = 0;     // the record on screen; 0 right after opening
    int NextRecordNumber = 1;  // record count + 1: the empty new record
    int ShownRecord = 0;       // record last split into the fields (0 = none)
    std::string StoredRecord;  // current record as last read (empty for a new one)
    bool RecordClean = true;   // the values on screen need not be saved
    bool ReadOnly = false;     // the file is open for reading only: nothing may be stored
    bool NoLocks = false;      // its file system keeps no locks: copies are not kept apart
    // New records are synced when a long run of them ends (an import without
    // confirmation), not one by one: see SyncRecordFile.
    bool SyncLater = false;
    // What failed, and why, in the last write that gave WriteFailed (or a
    // SyncRecordFile that gave false): for the command to tell the user.
    std::optional<platform::IoError> Failure;
    RecordCache Cache;
    // NextRecordNumber as the last count of the records left it: while it
    // stands, a block read short of the last record needs no new count.
    int CountedNext = 0;
    std::vector<int> Order;    // record order table, index 1..count (index 0 unused)
};

}  // namespace vora
