/*
 * Reads and writes a file through one owned descriptor, turning failed calls into IoError with the
 * path in Path_. FaultBefore is asked ahead of opens, reads and writes, and a non-zero answer is
 * thrown as the errno in place of the real call. Open, OpenTemporary and move assignment close
 * what was held before.
 */
#include "platform/stream_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/file_observer.h"
#include "platform/files.h"

namespace vora::platform {
namespace {

[[noreturn]] void Fail(const std::string& action, const std::string& path, int err) {
    throw IoError(action, path, err);
}

std::string TemporaryDirectory() {
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

}  // namespace

// The source is left with -1, so its destructor closes nothing.
StreamFile::StreamFile(StreamFile&& other) noexcept
    : Fd_(std::exchange(other.Fd_, -1)), Regular_(other.Regular_), Path_(std::move(other.Path_)) {}

StreamFile& StreamFile::operator=(StreamFile&& other) noexcept {
    if (this != &other) {
        Close();
        Fd_ = std::exchange(other.Fd_, -1);
        Regular_ = other.Regular_;
        Path_ = std::move(other.Path_);
    }
    return *this;
}

void StreamFile::Open(std::string_view path) {
    Close();
    const std::string host = HostPath(path);
    Path_ = host;
    if (int err = FaultBefore(FileOp::Open)) Fail("open", host, err);
    Fd_ = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd_ < 0) Fail("open", host, errno);
    // Opening a directory for reading succeeds, so it must be found here and not at the first
    // read.
    struct stat st {};
    const bool known = fstat(Fd_, &st) == 0;
    if (known && S_ISDIR(st.st_mode)) {
        // Closed before the throw, so that IsOpen is false afterwards.
        Close();
        Fail("open", host, EISDIR);
    }
    Regular_ = known && S_ISREG(st.st_mode);
}

void StreamFile::OpenTemporary() {
    Close();
    const std::string dir = TemporaryDirectory();
    Path_ = dir;  // the file has no name: its directory is the one named
    if (int err = FaultBefore(FileOp::Open)) Fail("open", dir, err);
    Fd_ = open(dir.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
    if (Fd_ < 0) {
        // A file system without unnamed files: a named one, removed at once.
        std::string name = dir + "/vora-XXXXXX";
        // mkostemp replaces the X's in the name, which unlink then needs; the open descriptor
        // keeps the file alive.
        Fd_ = mkostemp(name.data(), O_CLOEXEC);
        if (Fd_ < 0) Fail("open", dir, errno);
        unlink(name.c_str());
    }
    Regular_ = true;
}

void StreamFile::Close() {
    if (Fd_ >= 0) close(Fd_);
    Fd_ = -1;
    Regular_ = false;
}

// May return fewer bytes than asked, as from a pipe; only 0 means the end.
size_t StreamFile::Read(char* buffer, size_t size) {
    if (int err = FaultBefore(FileOp::Read)) Fail("read", Path_, err);
    for (;;) {
        const ssize_t n = read(Fd_, buffer, size);
        if (n >= 0) return static_cast<size_t>(n);
        if (errno != EINTR) Fail("read", Path_, errno);
    }
}

// The fault check is made once for each call, not for each partial write.
void StreamFile::Write(std::string_view data) {
    if (int err = FaultBefore(FileOp::Write)) Fail("write", Path_, err);
    while (!data.empty()) {
        const ssize_t n = write(Fd_, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("write", Path_, errno);
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
}

// Reads and writes share one file offset, so a copy just written must be rewound before it is
// read. A pipe cannot seek and throws.
void StreamFile::Rewind() {
    if (lseek(Fd_, 0, SEEK_SET) < 0) Fail("seek", Path_, errno);
}

}  // namespace vora::platform
