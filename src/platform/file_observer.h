// The one seam through which tests watch and fail file operations. The
// program itself installs no observer, so every operation simply runs.
#pragma once

#include <cstdint>
#include <string_view>

namespace vora::platform {

enum class FileOp { Open, Read, Write, Truncate, Rename, Remove };

// What a file operation did, told once it is done: enough to play the
// operations of a save again on a copy of the files, and to hold a copy of
// the program at a chosen step.
enum class FileEventKind {
    Created,        // path made empty: created fresh, or truncated on opening
    Wrote,          // bytes at offset (-1: appended)
    Truncated,      // to offset bytes
    Synced,         // path's bytes are on the disk
    SyncedDirectory,// the names in directory path are on the disk
    Renamed,        // path renamed to target
    Removed,        // path unlinked
    Waiting,        // about to wait for the lock of path
    Locked,         // the lock of path taken
    Unlocked,       // the lock of path given up
};

struct FileEvent {
    FileEventKind Kind;
    std::string_view Path;
    int64_t Offset = 0;
    std::string_view Bytes;
    std::string_view Target;
};

class FileObserver {
public:
    virtual ~FileObserver() = default;
    // Called before each operation: the errno it is to fail with, or 0.
    virtual int Before(FileOp op) = 0;
    // Called after an operation succeeded.
    virtual void After(const FileEvent&) {}
};

// nullptr removes the observer.
void InstallFileObserver(FileObserver* observer);

// What the observer says of an operation made outside File (0: none).
int FaultBefore(FileOp op);
// Tells the observer what an operation made outside File did.
void TellObserver(const FileEvent& event);

}  // namespace vora::platform
