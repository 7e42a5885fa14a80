/*
 * Tests whether a name can be written by trying the mildest operation that proves it for what is
 * there. Each round looks at the current path with stat: a regular file is opened and closed, a
 * FIFO or device only has its permission checked, and a missing name is created exclusively and
 * then removed. A dangling link swaps the path for its target and starts another round. Returning
 * means success, and every failure leaves as an IoError through Fail.
 */
#include "platform/name_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/file_observer.h"
#include "platform/files.h"

namespace vora::platform {
namespace {

constexpr int MaxLinks = 8;

[[noreturn]] void Fail(const std::string& path, int err) { throw IoError("write", path, err); }

// Where the symbolic link `path` points, relative to the link's directory.
std::string LinkTarget(const std::string& path) {
    std::string target(4096, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    // A result that fills the whole buffer may have been cut short, so it counts as too long
    // rather than being followed.
    if (n < 0 || static_cast<size_t>(n) >= target.size()) Fail(path, n < 0 ? errno : ENAMETOOLONG);
    target.resize(static_cast<size_t>(n));
    if (!target.empty() && target.front() == '/') return target;
    const size_t slash = path.find_last_of('/');
    // Link "/a/b" holding "c" gives "/a/c"; a link without a slash in its own path gives the
    // target as it stands.
    return slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
}

// Creates `path`, which did not exist, and removes it again: only if the
// name still stands for the empty regular file made here.
void CreateAndRemove(const std::string& path, int fd) {
    struct stat made {}, named {};
    const bool statted = fstat(fd, &made) == 0;
    close(fd);
    if (!statted || lstat(path.c_str(), &named) != 0) return;
    // Someone may have replaced or filled the file since it was made, and then it is theirs to
    // keep.
    if (named.st_dev != made.st_dev || named.st_ino != made.st_ino || !S_ISREG(named.st_mode) || named.st_size != 0)
        return;
    if (int err = FaultBefore(FileOp::Remove)) Fail(path, err);
    if (unlink(path.c_str()) != 0) Fail(path, errno);
}

}  // namespace

void ProbeWritableName(std::string_view name) {
    std::string path = HostPath(name);
    if (int err = FaultBefore(FileOp::Open)) Fail(path, err);
    for (int round = 0; round <= MaxLinks; ++round) {
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) Fail(path, errno);
            struct stat link {};
            if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
                path = LinkTarget(path);
                continue;
            }
            // O_EXCL refuses an existing name, even a dangling link, so a descriptor here means
            // this call made the file and may remove it.
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno == EEXIST) continue;  // made by someone else meanwhile: look again
                Fail(path, errno);
            }
            CreateAndRemove(path, fd);
            return;
        }
        if (S_ISREG(st.st_mode)) {
            const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) Fail(path, errno);
            close(fd);
            return;
        }
        if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
            if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) Fail(path, errno);
            return;
        }
        Fail(path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    // Rounds 0 to 8 allow eight links and a last look at the target; names that keep appearing and
    // vanishing use up rounds too.
    Fail(path, ELOOP);
}

}  // namespace vora::platform
