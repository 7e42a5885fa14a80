// Directory searches the DOS way: a pattern such as "DATA/*.SCR" with DOS
// wildcards, matched without regard to case, and an attribute mask that
// decides which kinds of entries come back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vora::platform {

// Entry attributes.
constexpr uint8_t AttrReadOnly = 0x01, AttrHidden = 0x02, AttrSystem = 0x04, AttrDirectory = 0x10,
                  AttrArchive = 0x20;

struct DirEntry {
    std::string Name;  // as stored on the host
    uint8_t Attribute = 0;
};

// DOS wildcard matching: the name and the extension (after the last ".")
// are matched separately; "?" matches one character or nothing at the end
// of a part, "*" matches the rest of its part. Case does not matter.
bool MatchesDosPattern(std::string_view pattern, std::string_view name);

// The entries of the directory named by `pattern` (everything up to its last
// "/" or "\", the current directory when there is none) whose names match
// its last component. Ordinary files (read-only and archive included) always
// qualify; hidden entries (names starting with ".") and directories only when
// their bit is in `attributeMask`. "." and ".." are included for directory
// searches except in a root (the host root or the root of a mapped drive).
// Sorted by name without regard to case. A missing directory gives none.
std::vector<DirEntry> SearchDirectory(std::string_view pattern, uint8_t attributeMask);

}  // namespace vora::platform
