// Files and paths on the host, seen the DOS way: "\" and "/" both separate,
// a leading "X:" names a drive of the drive table (VORA_DRIVES), and names
// are found without regard to case when the exact name is missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vora::platform {

// Any failure of a file or device operation: what was attempted, on which
// file or device, and why it failed. The program's error traps catch this
// type; FailureNote (ui/note_text.h) turns one into the words the user sees.
struct IoError : std::runtime_error {
    // `action` ("open", "write", "rename", ...) on `path` failed with the
    // system's error `err`; what() reads "ACTION PATH: REASON".
    IoError(std::string action, std::string path, int err);
    // A failure the program found itself (a short read, a lock not had):
    // the reason in its own words.
    IoError(std::string action, std::string path, std::string reason, int err = 0);
    // The same with the reason in other words than the system's (a device's
    // or a print program's own) and what() given whole.
    IoError(std::string action, std::string path, int err, std::string reason, const std::string& text);
    std::string Action;  // what was attempted
    std::string Path;    // the host path of the file, or the device's name
    int Errnum;          // the system's error number (one that fits, for a device's own failure)
    std::string Reason;  // why: the system's words for errnum, unless a device gave its own
};

struct Drive {
    char Letter;       // upper case
    std::string Root;  // host directory, ending in "/"
};

// The drive table from VORA_DRIVES ("A=/media/floppy;C=/home/me/dos").
std::vector<Drive> DriveTable();

// The directories read for look-ups that belong to one moment (the start,
// the opening of a datafile): a name not found as written is looked for in
// its directory as read the first time. A name is always looked at as
// written first, so only a file made meanwhile under another case than the
// one asked for is missed; hold one only for that moment, and Forget once
// this program has renamed, made or removed names in them, or changed its
// current directory.
struct DirectoryListings {
    std::map<std::string, std::vector<std::string>> Names;  // by absolute host directory
    std::string Cwd;  // the current directory, for the relative ones, once asked
    void Forget() {
        Names.clear();
        Cwd.clear();
    }
};

// The host path for a DOS-style path: drive mapped, separators made "/",
// each existing component matched without regard to case. A name that does
// not exist keeps its spelling (new files are created as written).
std::string HostPath(std::string_view path);
// HostPath for each of `paths`, each directory read at most once (the
// directories must not change meanwhile).
std::vector<std::string> HostPaths(const std::vector<std::string>& paths);
// The host path of `path` when a file is there (PathExists), else nullopt.
std::optional<std::string> ExistingHostPath(std::string_view path);

bool PathExists(std::string_view path);
// PathExists for each of `paths`; a directory is read at most once for the
// names not found as written (the directories must not change meanwhile),
// with `listings` once for all the look-ups of their moment.
std::vector<bool> PathsExist(const std::vector<std::string>& paths, DirectoryListings* listings = nullptr);
bool IsRegularFile(std::string_view path, DirectoryListings* listings = nullptr);

// What this process may do with the file `path`, judged with its effective
// user and groups.
enum class FileAccess {
    NotFound,
    NotRegular,    // a directory, a device or the like
    NoPermission,  // it, or a directory on the way to it, cannot be read
    ReadOnly,      // readable, not writable (its mode or a read-only file system)
    ReadWrite,
};
FileAccess CheckFileAccess(std::string_view path);
// True when files can be made and renamed in the directory that holds `path`.
bool DirectoryWritable(std::string_view path);

std::string CurrentDirectory();  // host path, no trailing "/"
bool ChangeDirectory(std::string_view path);

// Whole-file helpers. ReadWholeFile returns nullopt when the file is missing
// or unreadable, or longer than `maxBytes`.
std::optional<std::string> ReadWholeFile(std::string_view path, size_t maxBytes = SIZE_MAX);
// Writes `data` beside the target and renames it into place, so that an
// interruption leaves the old file or the new one, and a power cut once it
// returns leaves the new one. The new file keeps the old one's mode and
// group. Throws IoError.
void WriteFileAtomic(std::string_view path, std::string_view data);

void RemoveFile(std::string_view path);                         // throws IoError
void RenameFile(std::string_view from, std::string_view to);    // throws IoError
// Puts the names in the directory that holds `path` on the disk (after a
// rename or a new file). Throws IoError when the disk reports a failure.
void SyncDirectoryOf(std::string_view path);

// Which file an open file is, whatever name it has now.
struct FileIdentity {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file that `path` names now; nullopt when none does.
std::optional<FileIdentity> IdentityOf(std::string_view path);
// The same for a path already made a host path (HostPath, HostPaths): no
// look at the directory for a name that is not there.
std::optional<FileIdentity> IdentityOfHostPath(const std::string& host);

// A file opened for positioned reads and writes. Throws IoError on failure.
class File {
public:
    // CreateNew is for the program's own files beside a datafile: whatever
    // has the name (a leftover, a link someone planted) is removed first and
    // the file is made afresh, so a write never reaches another file
    // through a symbolic or hard link. Scratch makes a file without a name
    // in the directory of `path` (readable by this user alone): it is gone
    // once closed, however the program ends.
    enum class Mode { Read, ReadWrite, CreateReadWrite, Append, CreateNew, Scratch };

    File() = default;
    File(std::string_view path, Mode mode) { Open(path, mode); }
    ~File() { Close(); }
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    void Open(std::string_view path, Mode mode);
    void Close();
    bool IsOpen() const { return Fd_ >= 0; }
    // False for a file opened with Mode::Read.
    bool Writable() const { return Writable_; }
    const std::string& path() const { return Path_; }

    // Reads up to `size` bytes at `offset`; returns the number read (short at end of file).
    size_t ReadAt(int64_t offset, void* buffer, size_t size);
    // Writes all bytes at `offset` in one call.
    void WriteAt(int64_t offset, const void* data, size_t size);
    void Append(std::string_view data);
    int64_t Size();
    FileIdentity Identity();
    // How many names the file has; 0 once it was removed.
    int LinkCount();
    void Truncate(int64_t size);
    // Puts the file's bytes on the disk. Throws IoError when the disk
    // reports a failure (a file that cannot be synced, a pipe or a device,
    // is left as it is).
    void Sync();
    // The same for a file whose bytes alone matter (a rewrite in place, a
    // file made new): its size is put on the disk with them, its times need
    // not be.
    void DataSync();
    // Starts putting `size` bytes from `offset` on the disk, without waiting:
    // a later sync then has less left to wait for. Promises nothing.
    void StartWriteback(int64_t offset, int64_t size);
    // Gives the file the mode and group of the file `path` names (its owner
    // too, where this process may), as a file that replaces it should have.
    // Nothing when there is none; what may not be changed is left.
    void TakeModeOf(std::string_view path);

    // A write lock on the whole file, so that copies of the program sharing
    // it take turns at a count and the write that follows it. Advisory:
    // other programs are not kept out. Nested holds of one File are one
    // lock; the lock goes with the process however that ends. Where the
    // file system keeps no locks none is held.
    void LockWrites();
    void UnlockWrites();

private:
    int Fd_ = -1;
    bool Writable_ = false;
    bool Named_ = true;
    int LockDepth_ = 0;
    std::string Path_;
};

// WriteFileAtomic for data made a piece at a time: the pieces go to the file
// beside the target, and Commit renames it into place. Dropped before Commit
// (a failure, an exception), the file beside is removed and the target is as
// it was. Failures name the target. Throws IoError.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::string_view path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Append(std::string_view data);
    void Commit();

private:
    std::string Host_, Temp_;
    File File_;
    int64_t Size_ = 0;
    bool Done_ = false;
    [[noreturn]] void Rethrow(const IoError& e) const;
};

// The file that `path` names, opened and holding File::LockWrites, for a
// file that is rewritten whole (write beside, then rename): after the wait
// for the lock it makes sure the file locked is still the one with the
// name. Not opened when the file is missing or cannot be written. Throws
// IoError.
File HoldNamedFile(std::string_view path);

// Holds File::LockWrites for a scope; nothing on a file opened for reading.
class WriteLock {
public:
    explicit WriteLock(File& file) : File_(file.Writable() ? &file : nullptr) {
        if (File_) File_->LockWrites();
    }
    ~WriteLock() {
        if (File_) File_->UnlockWrites();
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    File* File_;
};


}  // namespace vora::platform
