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
    if (depth_ > 0 && host == path_) {
        ++depth_;
        return Status::Held;
    }
    if (noLocks_ && host == path_) return Status::NoLocks;
    // The file stays open between holds: only a name that no longer holds
    // it (checked once locked) makes it open again.
    if (host != path_) Close();
    path_ = host;
    // Someone may remove or replace the lock file from a shell while this
    // copy waits: the lock then counts only once it is on the file the name holds.
    for (int attempt = 0; attempt < 8; ++attempt) {
        struct stat held;
        if (fd_ < 0) {
            // Read-only, not following a link, not waiting on a FIFO planted at the name.
            fd_ = open(host.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
            if (fd_ < 0) {
                error_ = errno;
                return Status::Unavailable;
            }
        }
        if (fstat(fd_, &held) != 0 || !S_ISREG(held.st_mode)) {
            error_ = 0;
            Close();
            return Status::Unavailable;
        }
        TellObserver({FileEventKind::Waiting, path_, 0, {}, {}});
        int rc;
        while ((rc = flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (rc != 0 && errno == EBADF) {
            // Some network file systems lock only files opened for writing.
            const int writable = open(host.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (writable >= 0) {
                close(fd_);
                fd_ = writable;
                while ((rc = flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
                }
            }
        }
        if (rc != 0) {
            close(fd_);
            fd_ = -1;
            noLocks_ = true;
            return Status::NoLocks;
        }
        struct stat named;
        if (lstat(host.c_str(), &named) == 0 && SameFile(named, held)) {
            depth_ = 1;
            TellObserver({FileEventKind::Locked, path_, 0, {}, {}});
            return Status::Held;
        }
        flock(fd_, LOCK_UN);
        close(fd_);
        fd_ = -1;
    }
    error_ = 0;  // the name kept being given to another file
    return Status::Unavailable;
}

IoError LockFile::Failure() const {
    if (error_ != 0) return IoError("lock", path_, error_);
    return IoError("lock", path_, "it is no plain file of its own");
}

void LockFile::Unlock() {
    if (depth_ == 0 || --depth_ > 0) return;
    TellObserver({FileEventKind::Unlocked, path_, 0, {}, {}});
    flock(fd_, LOCK_UN);
}

void LockFile::Close() {
    if (fd_ >= 0) {
        if (depth_ > 0) TellObserver({FileEventKind::Unlocked, path_, 0, {}, {}});
        close(fd_);  // closing gives up the lock
    }
    fd_ = -1;
    depth_ = 0;
}

}  // namespace vora::platform
