// The one seam through which tests watch and fail file operations. The
// program itself installs no observer, so every operation simply runs.
#pragma once

namespace vora::platform {

enum class FileOp { Open, Read, Write, Truncate, Rename, Remove };

class FileObserver {
public:
    virtual ~FileObserver() = default;
    // Called before each operation: the errno it is to fail with, or 0.
    virtual int Before(FileOp op) = 0;
};

// nullptr removes the observer.
void InstallFileObserver(FileObserver* observer);

// What the observer says of an operation made outside File (0: none).
int FaultBefore(FileOp op);

}  // namespace vora::platform
