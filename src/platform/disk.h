// Drives and disks: which mapped drive holds the current directory, the
// size and free space of a file system, and the host system's version.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vora::platform {

// The letter of the mapped drive whose root holds the current directory
// (the deepest root when several do), or 0 when none does.
char CurrentDriveLetter();

// True when `dir` is the host root or the root of a mapped drive.
bool IsRootDirectory(std::string_view dir);

struct DiskFigures {
    int64_t Total = -1;  // bytes; -1 when the file system cannot be read
    int64_t Free = -1;   // bytes available to the program
};
// The figures of the file system holding `path`.
DiskFigures DiskFiguresFor(std::string_view path);

// The host system's version as "major.minor" (for example "6.8").
std::string SystemVersion();

}  // namespace vora::platform
