/*
 * Answers questions about drives and file systems from the host's own calls. Directories are
 * compared in resolved form, with links followed and a closing "/", so different spellings of one
 * place agree.
 */
#include "platform/disk.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>

#include <climits>
#include <cstdlib>

#include "platform/files.h"

namespace vora::platform {
namespace {

// The resolved host path of a directory, ending in "/"; empty when it does not exist.
std::string Resolved(std::string_view dir) {
    std::string host = HostPath(dir);
    char buf[PATH_MAX];
    if (!realpath(host.empty() ? "." : host.c_str(), buf)) return {};
    std::string out = buf;
    if (out.back() != '/') out += '/';
    return out;
}

}  // namespace

char CurrentDriveLetter() {
    std::string here = Resolved(".");
    char letter = 0;
    size_t depth = 0;
    for (const Drive& d : DriveTable()) {
        std::string root = Resolved(d.Root);
        // The closing "/" keeps a root "/data/" from claiming "/database/". On equal depth the
        // earlier table entry stays.
        if (!root.empty() && here.compare(0, root.size(), root) == 0 && root.size() > depth) {
            letter = d.Letter;
            depth = root.size();
        }
    }
    return letter;
}

bool IsRootDirectory(std::string_view dir) {
    std::string resolved = Resolved(dir);
    // Must come before the loop: a drive whose root is missing also resolves to empty and would
    // compare equal.
    if (resolved.empty()) return false;
    if (resolved == "/") return true;
    for (const Drive& d : DriveTable())
        if (Resolved(d.Root) == resolved) return true;
    return false;
}

DiskFigures DiskFiguresFor(std::string_view path) {
    std::string host = HostPath(path);
    struct statvfs vfs;
    if (statvfs(host.empty() ? "." : host.c_str(), &vfs) != 0) return {};
    // statvfs counts its blocks in units of f_frsize.
    auto unit = static_cast<int64_t>(vfs.f_frsize);
    return {unit * static_cast<int64_t>(vfs.f_blocks), unit * static_cast<int64_t>(vfs.f_bavail)};
}

std::string SystemVersion() {
    struct utsname u;
    if (uname(&u) != 0) return "0.0";
    std::string release = u.release;
    size_t major = release.find('.');
    if (major == std::string::npos) return release;
    // For "6.8.0-45" the first non-digit after the first dot is at 3, giving "6.8"; with none, the
    // whole release is kept.
    size_t minor = release.find_first_not_of("0123456789", major + 1);
    return release.substr(0, minor);
}

}  // namespace vora::platform
