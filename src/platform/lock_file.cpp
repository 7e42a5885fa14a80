#include "platform/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_observer.h"
#include "platform/files.h"

namespace vora::platform {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

void CreateFileIfMissing(std::string_view path) {
    const std::string host = HostPath(path);
    const int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
        close(fd);
        TellObserver({FileEventKind::Created, host, 0, {}, {}});
        // Its name on the disk too: records synced into it later must not
        // be lost with a name a power cut took back.
        SyncDirectoryOf(host);
    }
}

LockFile::Status LockFile::Lock(std::string_view path) {
    const std::string host = HostPath(path);
    if (Depth_ > 0 && host == Path_) {
        ++Depth_;
        return Status::Held;
    }
    if (NoLocks_ && host == Path_) return Status::NoLocks;
    // The file stays open between holds: only a name that no longer holds
    // it (checked once locked) makes it open again.
    if (host != Path_) Close();
    Path_ = host;
    // Someone may remove or replace the lock file from a shell while this
    // copy waits: the lock then counts only once it is on the file the name holds.
    for (int attempt = 0; attempt < 8; ++attempt) {
        struct stat held;
        if (Fd_ < 0) {
            // Read-only, not following a link, not waiting on a FIFO planted at the name.
            Fd_ = open(host.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
            if (Fd_ < 0) {
                Error_ = errno;
                return Status::Unavailable;
            }
        }
        if (fstat(Fd_, &held) != 0 || !S_ISREG(held.st_mode)) {
            Error_ = 0;
            Close();
            return Status::Unavailable;
        }
        TellObserver({FileEventKind::Waiting, Path_, 0, {}, {}});
        int rc;
        while ((rc = flock(Fd_, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (rc != 0 && errno == EBADF) {
            // Some network file systems lock only files opened for writing.
            const int writable = open(host.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (writable >= 0) {
                close(Fd_);
                Fd_ = writable;
                while ((rc = flock(Fd_, LOCK_EX)) != 0 && errno == EINTR) {
                }
            }
        }
        if (rc != 0) {
            close(Fd_);
            Fd_ = -1;
            NoLocks_ = true;
            return Status::NoLocks;
        }
        struct stat named;
        if (lstat(host.c_str(), &named) == 0 && SameFile(named, held)) {
            Depth_ = 1;
            TellObserver({FileEventKind::Locked, Path_, 0, {}, {}});
            return Status::Held;
        }
        flock(Fd_, LOCK_UN);
        close(Fd_);
        Fd_ = -1;
    }
    Error_ = 0;  // the name kept being given to another file
    return Status::Unavailable;
}

IoError LockFile::Failure() const {
    if (Error_ != 0) return IoError("lock", Path_, Error_);
    return IoError("lock", Path_, "it is no plain file of its own");
}

void LockFile::Unlock() {
    if (Depth_ == 0 || --Depth_ > 0) return;
    TellObserver({FileEventKind::Unlocked, Path_, 0, {}, {}});
    flock(Fd_, LOCK_UN);
}

void LockFile::Close() {
    if (Fd_ >= 0) {
        if (Depth_ > 0) TellObserver({FileEventKind::Unlocked, Path_, 0, {}, {}});
        close(Fd_);  // closing gives up the lock
    }
    Fd_ = -1;
    Depth_ = 0;
}

}  // namespace vora::platform
