// Input read in pieces from its start to its end, never whole: a file of any
// kind (a pipe or a device too), and an unnamed temporary file that keeps a
// copy of input that cannot be read twice.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vora::platform {

class StreamFile {
public:
    StreamFile() = default;
    ~StreamFile() { Close(); }
    StreamFile(StreamFile&& other) noexcept;
    StreamFile& operator=(StreamFile&& other) noexcept;
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;

    // Opens `path` for reading. Throws IoError (a directory too).
    void Open(std::string_view path);
    // A new file without a name in the temporary directory ($TMPDIR, else
    // /tmp), gone when it is closed. Throws IoError.
    void OpenTemporary();
    void Close();
    bool IsOpen() const { return Fd_ >= 0; }
    // A regular file can be read again from its start (Rewind).
    bool IsRegular() const { return Regular_; }

    // Up to `size` bytes from where the last read ended; 0 at the end.
    size_t Read(char* buffer, size_t size);
    // Writes all of `data` where the last write ended.
    void Write(std::string_view data);
    void Rewind();

private:
    int Fd_ = -1;
    bool Regular_ = false;
    std::string Path_;  // named in its failures
};

}  // namespace vora::platform
