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
            fd_ = other.fd_;
            depth_ = other.depth_;
            noLocks_ = other.noLocks_;
            path_ = std::move(other.path_);
            other.fd_ = -1;
            other.depth_ = 0;
        }
        return *this;
    }

    // Waits for the lock of `path`; nested takes of one LockFile are one
    // lock, given up by the outermost Unlock.
    Status Lock(std::string_view path);
    void Unlock();
    bool Held() const { return depth_ > 0; }
    // Why the last Lock gave Unavailable, as a failed operation on the lock file.
    IoError Failure() const;
    // Gives up the lock and the file.
    void Close();

private:
    int fd_ = -1;
    int depth_ = 0;
    bool noLocks_ = false;
    std::string path_;
    int error_ = 0;       // the system's error of the last Unavailable; 0: no plain file could be held
};

// Holds a LockFile for a scope.
class LockHold {
public:
    LockHold(LockFile& lock, std::string_view path) : lock_(lock), status_(lock.Lock(path)) {}
    ~LockHold() {
        if (status_ == LockFile::Status::Held) lock_.Unlock();
    }
    LockHold(const LockHold&) = delete;
    LockHold& operator=(const LockHold&) = delete;
    // Held, or the file system keeps no locks (the program then works as
    // it would alone).
    bool ok() const { return status_ != LockFile::Status::Unavailable; }
    LockFile::Status status() const { return status_; }

private:
    LockFile& lock_;
    LockFile::Status status_;
};

}  // namespace vora::platform
