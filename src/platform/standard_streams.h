// The standard descriptors of a command run from a shell script.
#pragma once

#include <optional>

#include "platform/files.h"

namespace vora::platform {

// Gives each of descriptors 0, 1 and 2 that is closed /dev/null, opened for
// reading only, before any other file is opened: otherwise the next file
// opened would take its number and be written as standard output. Writing
// to such a descriptor fails, as writing to a closed one would.
void ReserveStandardDescriptors();

// Which file descriptor `fd` has open; nullopt when it has none.
std::optional<FileIdentity> IdentityOfDescriptor(int fd);

// Whether descriptor `fd` writes to a regular file, where a write never
// waits for a reader (as it may on a pipe, terminal or socket).
bool DescriptorIsRegularFile(int fd);

}  // namespace vora::platform
