// DOS-style file services on top of the platform layer: directory searches,
// file existence, path splitting, drives, directory changes with a prompt,
// the file-name probe and disk figures. Paths use "/" when the program
// writes them and accept "\" as well.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dir_search.h"

namespace vora {

struct ScreenContext;

// DOS result codes of the directory search.
constexpr int DosFound = 0, DosFileNotFound = 2, DosNoMoreFiles = 18;

// The result of a directory search and where it stands, like the DOS
// disk transfer area: the found entry's attribute and name.
struct FindBuffer {
    uint8_t Attribute = 0;
    std::string Name;
    std::vector<platform::DirEntry> Entries;  // search state
    size_t Next = 0;
};

// Starts a search; returns 0 and fills `buffer` with the first match, or a
// DOS error code (2 when nothing matches).
int DosFindFirst(std::string_view pattern, uint8_t attributes, FindBuffer& buffer);
// The next match: 0, or 18 when there are no more.
int DosFindNext(FindBuffer& buffer);

// True when an ordinary file of that name (or matching that pattern) exists.
bool FileExists(std::string_view name);

// The current directory, a "/" unless it already ends in one, and `name`.
std::string FullPath(std::string_view name);

struct PathParts {
    std::string Directory;  // up to and including the last separator; empty if none
    std::string Base;       // before the first "." of the rest
    std::string Extension;  // from that "." on, with the "."; empty if none
};
PathParts SplitPath(std::string_view path);

// The list form of a file name: base blank-padded to 8, ".", extension blank-padded to 3.
std::string PadName(std::string_view name);

// The current drive: 0 for A, 1 for B, ...; -1 when the current directory is
// on no mapped drive. CurrentDriveSpec gives its letter and ":", or "".
int CurrentDrive();
std::string CurrentDriveSpec();

// The mapped drives in letter order, as "A:C:D:".
std::string DriveList();

// Changes the current drive and directory to `path`, asking with `prompt`
// (width 67, capitals) when it is empty or cannot be entered. Returns false
// when the user gives an empty answer (nothing is changed then).
bool ChangeDirectory(ScreenContext& p, std::string_view prompt, std::string& path);

// Probes whether `name` can be written: true (after the message "File
// Create/Naming Error ! ") when it cannot. Whatever stands at the name is
// left as it is (a FIFO or a device is not even opened); only a probe file
// made here is removed again.
bool CheckFileName(ScreenContext& p, std::string_view name);

// Figures of drive `drive` (0 the current directory's, 1 for A, 2 for B,
// ...) in bytes; -1 when the drive is not mapped or cannot be read.
int64_t DiskSize(int drive);
int64_t DiskFree(int drive);

// The host system's version, "major.minor".
std::string DosVersion();

}  // namespace vora
