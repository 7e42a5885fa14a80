/*
 * Keeps descriptors 0 to 2 occupied, tells what a descriptor has open, and gives output either
 * through C++ streams over C stdio or straight to a descriptor. OutputFile bypasses stdio, so it
 * flushes stdout before it writes to descriptor 1.
 */
#include "platform/standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ext/stdio_sync_filebuf.h>

namespace vora::platform {

// The loop must go upwards, since open fills the lowest gap first.
void ReserveStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0) continue;
        // open() takes the lowest free number: this one, as those below it are open.
        const int got = open("/dev/null", O_RDONLY);
        if (got >= 0 && got != fd) close(got);
    }
}

// Device and inode numbers together identify a file, whatever name it was opened by.
std::optional<FileIdentity> IdentityOfDescriptor(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

bool DescriptorIsRegularFile(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// The buffer keeps no characters of its own, so C and C++ reads can be mixed.
std::istream& StandardInput() {
    static __gnu_cxx::stdio_sync_filebuf<char> buffer(stdin);
    static std::istream stream(&buffer);
    return stream;
}

std::ostream& StandardOutput() {
    static __gnu_cxx::stdio_sync_filebuf<char> buffer(stdout);
    static std::ostream stream(&buffer);
    return stream;
}

std::ostream& StandardError() {
    static __gnu_cxx::stdio_sync_filebuf<char> buffer(stderr);
    static std::ostream stream(&buffer);
    return stream;
}

OutputFile::~OutputFile() {
    if (Owned_) close(Fd_);
}

// The new file is opened before the old one is closed, so a failure leaves the current target in
// use.
bool OutputFile::Open(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    if (Owned_) close(Fd_);
    Fd_ = fd;
    Owned_ = true;
    return true;
}

// An interrupted write is repeated; any other error drops the rest of the data.
void OutputFile::Write(std::string_view data) {
    if (!Owned_) std::fflush(stdout);  // what the C library holds for standard output goes first
    while (!data.empty()) {
        const ssize_t n = write(Fd_, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace vora::platform
