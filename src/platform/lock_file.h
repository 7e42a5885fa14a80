// A lock that copies of the program share through an empty file made once
// beside the files it guards and never replaced, truncated or removed, so
// that every copy waiting on it waits on the same file, whatever rewrites
// the guarded files go through. The lock is a flock on an open file
// description: two opens in one process exclude each other too, a file
// opened for reading can be locked (any user who may read the datafile may
// take turns at it), and the lock goes with the process however it ends.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/files.h"

namespace vora::platform {

// Makes `path` as an empty file of its own when nothing has the name, never
// through a link, and puts its name on the disk. Nothing when something has
// it. Throws IoError when the disk reports a failure.
void CreateFileIfMissing(std::string_view path);

class LockFile {
public:
    enum class Status {
        Held,
        NoLocks,      // the file system keeps no locks: nothing is held
        Unavailable,  // the lock file cannot be made or opened, or is no plain file
    };

    LockFile() = default;
    ~LockFile() { Close(); }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    LockFile(LockFile&& other) noexcept { *this = std::move(other); }
    LockFile& operator=(LockFile&& other) noexcept {
        if (this != &other) {
            Close();
            Fd_ = other.Fd_;
            Depth_ = other.Depth_;
            NoLocks_ = other.NoLocks_;
            Path_ = std::move(other.Path_);
            other.Fd_ = -1;
            other.Depth_ = 0;
        }
        return *this;
    }

    // Waits for the lock of `path`; nested takes of one LockFile are one
    // lock, given up by the outermost Unlock.
    Status Lock(std::string_view path);
    void Unlock();
    bool Held() const { return Depth_ > 0; }
    // Why the last Lock gave Unavailable, as a failed operation on the lock file.
    IoError Failure() const;
    // Gives up the lock and the file.
    void Close();

private:
    int Fd_ = -1;
    int Depth_ = 0;
    bool NoLocks_ = false;
    std::string Path_;
    int Error_ = 0;       // the system's error of the last Unavailable; 0: no plain file could be held
};

// Holds a LockFile for a scope.
class LockHold {
public:
    LockHold(LockFile& lock, std::string_view path) : Lock_(lock), Status_(lock.Lock(path)) {}
    ~LockHold() {
        if (Status_ == LockFile::Status::Held) Lock_.Unlock();
    }
    LockHold(const LockHold&) = delete;
    LockHold& operator=(const LockHold&) = delete;
    // Held, or the file system keeps no locks (the program then works as
    // it would alone).
    bool ok() const { return Status_ != LockFile::Status::Unavailable; }
    LockFile::Status status() const { return Status_; }

private:
    LockFile& Lock_;
    LockFile::Status Status_;
};

}  // namespace vora::platform
