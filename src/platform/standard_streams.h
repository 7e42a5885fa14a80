// The standard descriptors of a command run from a shell script.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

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

// Standard input, output and error as streams over the C library's own, as
// the standard ones are, made the first time each is asked for: a run that
// never uses them does not pay for starting the stream library.
std::istream& StandardInput();
std::ostream& StandardOutput();
std::ostream& StandardError();

// Where a run writes what it shows: standard output, or a file opened by
// the name as given and cut to nothing. Failed writes are not reported.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False when `path` cannot be opened for writing.
    bool Open(const std::string& path);
    void Write(std::string_view data);

private:
    int Fd_ = 1;
    bool Owned_ = false;
};

}  // namespace vora::platform
