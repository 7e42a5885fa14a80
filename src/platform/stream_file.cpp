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

StreamFile::StreamFile(StreamFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), regular_(other.regular_), path_(std::move(other.path_)) {}

StreamFile& StreamFile::operator=(StreamFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        regular_ = other.regular_;
        path_ = std::move(other.path_);
    }
    return *this;
}

void StreamFile::Open(std::string_view path) {
    Close();
    const std::string host = HostPath(path);
    path_ = host;
    if (int err = FaultBefore(FileOp::Open)) Fail("open", host, err);
    fd_ = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) Fail("open", host, errno);
    struct stat st {};
    const bool known = fstat(fd_, &st) == 0;
    if (known && S_ISDIR(st.st_mode)) {
        Close();
        Fail("open", host, EISDIR);
    }
    regular_ = known && S_ISREG(st.st_mode);
}

void StreamFile::OpenTemporary() {
    Close();
    const std::string dir = TemporaryDirectory();
    path_ = dir;  // the file has no name: its directory is the one named
    if (int err = FaultBefore(FileOp::Open)) Fail("open", dir, err);
    fd_ = open(dir.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        // A file system without unnamed files: a named one, removed at once.
        std::string name = dir + "/vora-XXXXXX";
        fd_ = mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0) Fail("open", dir, errno);
        unlink(name.c_str());
    }
    regular_ = true;
}

void StreamFile::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    regular_ = false;
}

size_t StreamFile::Read(char* buffer, size_t size) {
    if (int err = FaultBefore(FileOp::Read)) Fail("read", path_, err);
    for (;;) {
        const ssize_t n = read(fd_, buffer, size);
        if (n >= 0) return static_cast<size_t>(n);
        if (errno != EINTR) Fail("read", path_, errno);
    }
}

void StreamFile::Write(std::string_view data) {
    if (int err = FaultBefore(FileOp::Write)) Fail("write", path_, err);
    while (!data.empty()) {
        const ssize_t n = write(fd_, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("write", path_, errno);
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
}

void StreamFile::Rewind() {
    if (lseek(fd_, 0, SEEK_SET) < 0) Fail("seek", path_, errno);
}

}  // namespace vora::platform
