#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <map>
#include <utility>

#include "platform/file_observer.h"

namespace vora::platform {

IoError::IoError(std::string act, std::string file, int err)
    : IoError(act, file, err, std::strerror(err), act + " " + file + ": " + std::strerror(err)) {}

IoError::IoError(std::string act, std::string file, std::string why, int err)
    : IoError(act, file, err, why, act + " " + file + ": " + why) {}

IoError::IoError(std::string act, std::string file, int err, std::string why, const std::string& text)
    : std::runtime_error(text), Action(std::move(act)), Path(std::move(file)), Errnum(err), Reason(std::move(why)) {}

namespace {

// Not owned: an observer must stay alive until another one or nullptr is installed.
FileObserver* g_observer = nullptr;

int FaultFor(FileOp op) { return g_observer ? g_observer->Before(op) : 0; }

void Tell(FileEventKind kind, std::string_view path, int64_t offset = 0, std::string_view bytes = {},
          std::string_view target = {}) {
    if (g_observer) g_observer->After(FileEvent{kind, path, offset, bytes, target});
}

// The directory part of a host path ("." when it has none).
std::string DirectoryOf(const std::string& host) {
    const size_t slash = host.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
}

[[noreturn]] void Fail(const std::string& action, const std::string& path, int err) {
    throw IoError(action, path, err);
}

// Folds ASCII letters only; other bytes must be equal, so accented letters in UTF-8 names still
// differ by case.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return false;
    }
    return true;
}

// Finds `name` in host directory `dir` without regard to case: the first
// entry that matches as the directory lists them. With `listings` the
// directory is read only the first time.
// A directory's place in the listings: its absolute form, so that the
// current directory named in full and named "." share one read.
std::string ListingKey(const std::string& dir, DirectoryListings& listings) {
    std::string key = dir == "." || dir == "./" ? std::string() : dir;
    if (key.empty() || key[0] != '/') {
        if (listings.Cwd.empty()) listings.Cwd = CurrentDirectory();
        key = listings.Cwd + (key.empty() ? "" : "/" + key);
    }
    while (key.size() > 1 && key.back() == '/') key.pop_back();
    return key;
}

std::optional<std::string> FindInDirectory(const std::string& dir, std::string_view name, DirectoryListings* listings) {
    if (listings) {
        // The names of `dir` as it lists them (none when it cannot be read).
        auto [at, added] = listings->Names.try_emplace(ListingKey(dir, *listings));
        if (added)
            if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
                while (dirent* e = readdir(d)) at->second.emplace_back(e->d_name);
                closedir(d);
            }
        for (const std::string& entry : at->second)
            if (SameIgnoringCase(entry, name)) return entry;
        return std::nullopt;
    }
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* e = readdir(d)) {
        if (SameIgnoringCase(e->d_name, name)) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

}  // namespace

// The environment is read again on each call, so a changed table takes effect at once.
std::vector<Drive> DriveTable() {
    std::vector<Drive> drives;
    const char* table = std::getenv("VORA_DRIVES");
    if (!table) return drives;
    std::string_view rest = table;
    while (!rest.empty()) {
        size_t semi = rest.find(';');
        std::string_view item = rest.substr(0, semi);
        rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
        // Malformed items are passed over without spoiling the rest. The shortest usable one has
        // three characters, such as C=/, which also makes root.back() below valid.
        if (item.size() < 3 || item[1] != '=') continue;
        char letter = item[0];
        if (letter >= 'a' && letter <= 'z') letter -= 32;
        if (letter < 'A' || letter > 'Z') continue;
        std::string root(item.substr(2));
        if (root.back() != '/') root += '/';
        drives.push_back({letter, root});
    }
    return drives;
}

void InstallFileObserver(FileObserver* observer) { g_observer = observer; }

int FaultBefore(FileOp op) { return FaultFor(op); }

void TellObserver(const FileEvent& event) {
    if (g_observer) g_observer->After(event);
}

namespace {

// The path with its separators made "/" and its drive mapped; a drive the
// table does not map is left as written (`unmapped`), so it will not be found.
std::string MappedPath(std::string_view path, bool& unmapped) {
    std::string p(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    unmapped = false;
    if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) {
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
        std::string root;
        for (const Drive& d : DriveTable())
            if (d.Letter == letter) root = d.Root;
        if (root.empty()) {
            unmapped = true;
            return p;
        }
        std::string rest = p.substr(2);
        while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
        p = root + rest;
    }
    return p;
}

// A path made a host path, with what its look-up learnt of it on the way,
// so that a stat need not be made again.
struct Resolved {
    std::string Host;
    bool Known = false;  // whether Error (and St) are what a stat of Host gives
    int Error = 0;       // 0: there, St is its stat
    struct stat St {};
};

// A failed look at a name that tells a stat of the path would fail as well:
// the name, or a directory on the way, is not there.
bool TellsMissing(int err) { return err == ENOENT || err == ENOTDIR; }

Resolved ResolveHostPath(std::string_view path, DirectoryListings* listings) {
    Resolved r;
    bool unmapped = false;
    const std::string p = MappedPath(path, unmapped);
    if (unmapped) {
        r.Host = p;
        return r;
    }
    // The components (empty ones dropped) and where each ends in `p`.
    std::vector<std::string_view> comps;
    std::vector<size_t> ends;
    for (size_t pos = 0; pos <= p.size();) {
        size_t slash = p.find('/', pos);
        if (slash == std::string::npos) slash = p.size();
        if (slash > pos) {
            comps.push_back(std::string_view(p).substr(pos, slash - pos));
            ends.push_back(slash);
        }
        pos = slash + 1;
    }
    const size_t n = comps.size();
    const bool trailingSlash = n > 0 && p.back() == '/';
    // The longest leading part that exists as written: mostly the whole
    // path, or all but a last name that is missing, so only the names after
    // it need a look without regard to case. Every longer part was looked at
    // and is missing as written; `firstError` is why the shortest of them is.
    // A directory already read in the moment exists: below it only the last
    // name needs a look.
    bool parentListed = false;
    if (listings && n > 0) {
        std::string parent = !p.empty() && p[0] == '/' ? "/" : "";
        for (size_t i = 0; i + 1 < n; ++i) (parent += comps[i]) += '/';
        parentListed = listings->Names.count(ListingKey(parent.empty() ? "." : parent, *listings)) > 0;
    }
    size_t known = n;
    int firstError = 0;
    struct stat st;
    for (; known > 0; --known) {
        if (lstat(p.substr(0, ends[known - 1]).c_str(), &st) == 0) break;
        firstError = errno;
        if (parentListed) {
            --known;
            break;
        }
    }
    const auto learnt = [&](const struct stat& found) {
        // A link's stat is of what it names; a trailing "/" asks for a directory.
        if (S_ISLNK(found.st_mode) || trailingSlash) return;
        r.Known = true;
        r.St = found;
    };
    if (known == n && n > 0) learnt(st);
    std::string out = !p.empty() && p[0] == '/' ? "/" : "";
    for (size_t i = 0; i < known; ++i) (out += comps[i]) += '/';
    bool corrected = false;  // a name was found in another case: the parts after it are new to look at
    bool missing = false;
    for (size_t i = known; i < n; ++i) {
        const std::string_view comp = comps[i];
        if (missing || comp == "." || comp == "..") {
            (out += comp) += '/';
            continue;
        }
        int err = firstError;
        if (corrected) {
            const std::string candidate = out + std::string(comp);
            if (lstat(candidate.c_str(), &st) == 0) {
                (out += comp) += '/';
                if (i + 1 == n) learnt(st);
                continue;
            }
            err = errno;
        }
        if (auto found = FindInDirectory(out.empty() ? "." : out, comp, listings)) {
            (out += *found) += '/';
            corrected = true;
        } else {
            (out += comp) += '/';
            missing = true;
            if (TellsMissing(err)) {
                r.Known = true;
                r.Error = err;
            }
        }
    }
    if (n > 0 && !trailingSlash) out.pop_back();
    r.Host = std::move(out);
    return r;
}

// What a stat of the resolved path gives (0 or the error), made only when
// the look-up did not learn it.
int StatOf(Resolved& r) {
    if (!r.Known) {
        r.Error = stat(r.Host.c_str(), &r.St) == 0 ? 0 : errno;
        r.Known = true;
    }
    return r.Error;
}

// The host directory that holds `path`: only the directories are looked up.
std::string HostDirectoryOf(std::string_view path) {
    bool unmapped = false;
    const std::string dir = DirectoryOf(MappedPath(path, unmapped));
    return unmapped || dir == "." || dir == "/" ? dir : ResolveHostPath(dir, nullptr).Host;
}

}  // namespace

std::string HostPath(std::string_view path) { return ResolveHostPath(path, nullptr).Host; }

std::optional<std::string> ExistingHostPath(std::string_view path) {
    Resolved r = ResolveHostPath(path, nullptr);
    if (StatOf(r) != 0) return std::nullopt;
    return std::move(r.Host);
}

bool PathExists(std::string_view path) {
    Resolved r = ResolveHostPath(path, nullptr);
    return StatOf(r) == 0;
}

std::vector<std::string> HostPaths(const std::vector<std::string>& paths) {
    DirectoryListings listings;
    std::vector<std::string> hosts;
    hosts.reserve(paths.size());
    for (const std::string& path : paths) hosts.push_back(ResolveHostPath(path, &listings).Host);
    return hosts;
}

std::vector<bool> PathsExist(const std::vector<std::string>& paths, DirectoryListings* listings) {
    DirectoryListings own;
    std::vector<bool> exist;
    exist.reserve(paths.size());
    for (const std::string& path : paths) {
        Resolved r = ResolveHostPath(path, listings ? listings : &own);
        exist.push_back(StatOf(r) == 0);
    }
    return exist;
}

bool IsRegularFile(std::string_view path, DirectoryListings* listings) {
    Resolved r = ResolveHostPath(path, listings);
    return StatOf(r) == 0 && S_ISREG(r.St.st_mode);
}

FileAccess CheckFileAccess(std::string_view path) {
    Resolved r = ResolveHostPath(path, nullptr);
    if (const int err = StatOf(r); err != 0) return err == EACCES ? FileAccess::NoPermission : FileAccess::NotFound;
    if (!S_ISREG(r.St.st_mode)) return FileAccess::NotRegular;
    const char* host = r.Host.c_str();
    // Both at once first: a file that may be read and written, as nearly all are, needs one look.
    if (faccessat(AT_FDCWD, host, R_OK | W_OK, AT_EACCESS) == 0) return FileAccess::ReadWrite;
    if (faccessat(AT_FDCWD, host, R_OK, AT_EACCESS) != 0) return FileAccess::NoPermission;
    return FileAccess::ReadOnly;
}

bool DirectoryWritable(std::string_view path) {
    return faccessat(AT_FDCWD, HostDirectoryOf(path).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::string CurrentDirectory() {
    std::string buf(4096, '\0');
    if (!getcwd(buf.data(), buf.size())) return ".";
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

// Changes the directory of the whole process, so relative paths given to the other functions
// resolve differently afterwards.
bool ChangeDirectory(std::string_view path) {
    std::string host = HostPath(path);
    if (host.empty()) return false;
    return chdir(host.c_str()) == 0;
}

std::optional<std::string> ReadWholeFile(std::string_view path, size_t maxBytes) {
    try {
        File f(path, File::Mode::Read);
        // Read straight into a string sized for the file as it stands and a
        // byte more, so that a file that is its size is read at once; one
        // that grows (or a device) is read on in pieces.
        std::string data(static_cast<size_t>(std::clamp<int64_t>(f.Size(), 0, std::min<size_t>(maxBytes, SIZE_MAX / 2))) + 1,
                         '\0');
        size_t have = 0;
        for (;;) {
            if (have == data.size()) data.resize(data.size() + 65536);
            const size_t asked = data.size() - have;
            const size_t n = f.ReadAt(static_cast<int64_t>(have), data.data() + have, asked);
            have += n;
            // Counted as read, so a file that grows (or a device) stops too.
            if (have > maxBytes) return std::nullopt;
            if (n < asked) break;  // ReadAt stops short only at the end
        }
        data.resize(have);
        return data;
    } catch (const IoError&) {
        return std::nullopt;
    }
}

void WriteFileAtomic(std::string_view path, std::string_view data) {
    AtomicFileWriter file(path);
    file.Append(data);
    file.Commit();
}

AtomicFileWriter::AtomicFileWriter(std::string_view path) : Host_(HostPath(path)), Temp_(Host_ + ".vora-new") {
    try {
        File_.Open(Temp_, File::Mode::CreateNew);
        File_.TakeModeOf(Host_);
    } catch (const IoError& e) {
        if (File_.IsOpen()) {
            File_.Close();
            unlink(Temp_.c_str());
        }
        Rethrow(e);
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    if (Done_) return;
    File_.Close();
    unlink(Temp_.c_str());
}

// A failure names the file being written, not the one written beside it.
void AtomicFileWriter::Rethrow(const IoError& e) const {
    throw IoError(e.Action, Host_, e.Errnum, e.Reason, e.Action + " " + Host_ + ": " + e.Reason);
}

void AtomicFileWriter::Append(std::string_view data) {
    try {
        File_.WriteAt(Size_, data.data(), data.size());
        Size_ += static_cast<int64_t>(data.size());
    } catch (const IoError& e) {
        Rethrow(e);
    }
}

void AtomicFileWriter::Commit() {
    try {
        File_.Sync();
        File_.Close();
        RenameFile(Temp_, Host_);
    } catch (const IoError& e) {
        Rethrow(e);
    }
    Done_ = true;
    SyncDirectoryOf(Host_);
}

void RemoveFile(std::string_view path) {
    std::string host = HostPath(path);
    if (int err = FaultFor(FileOp::Remove)) Fail("remove", host, err);
    if (unlink(host.c_str()) != 0) Fail("remove", host, errno);
    Tell(FileEventKind::Removed, host);
}

void RenameFile(std::string_view from, std::string_view to) {
    std::string a = HostPath(from), b = HostPath(to);
    if (int err = FaultFor(FileOp::Rename)) Fail("rename", a, err);
    if (rename(a.c_str(), b.c_str()) != 0) Fail("rename", a, errno);
    Tell(FileEventKind::Renamed, a, 0, {}, b);
}

void SyncDirectoryOf(std::string_view path) {
    const std::string dir = DirectoryOf(HostPath(path));
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // a directory that cannot be read cannot be synced either
    const int rc = fsync(fd);
    const int err = errno;
    close(fd);
    // Some file systems cannot sync a directory at all; that is no failure.
    if (rc != 0 && err != EINVAL && err != EROFS) Fail("sync", dir, err);
    Tell(FileEventKind::SyncedDirectory, dir);
}

File::File(File&& other) noexcept
    : Fd_(other.Fd_),
      Writable_(other.Writable_),
      Named_(other.Named_),
      LockDepth_(other.LockDepth_),
      Path_(std::move(other.Path_)) {
    other.Fd_ = -1;
    other.LockDepth_ = 0;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        Fd_ = other.Fd_;
        Writable_ = other.Writable_;
        Named_ = other.Named_;
        LockDepth_ = other.LockDepth_;
        Path_ = std::move(other.Path_);
        other.Fd_ = -1;
        other.LockDepth_ = 0;
    }
    return *this;
}

void File::Open(std::string_view path, Mode mode) {
    Close();
    Path_ = HostPath(path);
    if (int err = FaultFor(FileOp::Open)) Fail("open", Path_, err);
    int flags = O_CLOEXEC;
    switch (mode) {
        case Mode::Read: flags |= O_RDONLY; break;
        case Mode::ReadWrite: flags |= O_RDWR; break;
        case Mode::CreateReadWrite: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
        case Mode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
        case Mode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW; break;
        case Mode::Scratch: flags |= O_RDWR; break;
    }
    if (mode == Mode::Scratch) {
        const size_t slash = Path_.find_last_of('/');
        const std::string dir = slash == std::string::npos ? "." : Path_.substr(0, std::max<size_t>(slash, 1));
        Fd_ = open(dir.c_str(), flags | O_TMPFILE, 0600);
        if (Fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            // A file system without unnamed files: a fresh name, removed at once.
            std::string name = dir + "/.voraXXXXXX";
            Fd_ = mkostemp(name.data(), O_CLOEXEC);
            if (Fd_ >= 0) unlink(name.c_str());
        }
    } else if (mode == Mode::CreateNew) {
        // Another process may put a name back between the two: then the
        // exclusive create fails and is tried again, never followed.
        for (int attempt = 0; attempt < 8; ++attempt) {
            if (unlink(Path_.c_str()) != 0 && errno != ENOENT) Fail("open", Path_, errno);
            Fd_ = open(Path_.c_str(), flags, 0666);
            if (Fd_ >= 0 || errno != EEXIST) break;
        }
    } else {
        Fd_ = open(Path_.c_str(), flags, 0666);
    }
    if (Fd_ < 0) Fail("open", Path_, errno);
    Writable_ = mode != Mode::Read;
    // A file without a name is nobody's business but this copy's: what it
    // does is not told, and its messages name its directory.
    Named_ = mode != Mode::Scratch;
    if (!Named_) Path_ = "a file without a name beside " + Path_;
    if (mode == Mode::CreateNew || mode == Mode::CreateReadWrite) Tell(FileEventKind::Created, Path_);
}

void File::TakeModeOf(std::string_view path) {
    if (Fd_ < 0) return;
    Resolved r = ResolveHostPath(path, nullptr);
    if (StatOf(r) != 0 || !S_ISREG(r.St.st_mode)) return;
    const struct stat& old = r.St;
    // The owner first: changing it may clear the set-id bits the mode then restores.
    if (geteuid() == 0 && fchown(Fd_, old.st_uid, old.st_gid) == 0) {
    } else if (fchown(Fd_, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Not a member of the old file's group: the new one keeps ours.
    }
    if (fchmod(Fd_, old.st_mode & 07777) != 0) {
        // Cannot happen for a file this process made; nothing to undo.
    }
}

void File::Close() {
    if (Fd_ >= 0) close(Fd_);  // closing gives up the lock
    Fd_ = -1;
    Writable_ = false;
    LockDepth_ = 0;
}

namespace {

// An open-file-description lock, not a process one: two opens of one file
// in one process exclude each other too, and closing another descriptor of
// the file does not drop it.
void SetWholeFileLock(int fd, short type) {
    // Zeroed fields matter: length 0 covers the file to its end however far it grows, and this
    // kind of lock requires a process id of 0.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    // Waits until the lock is free, starting again after a signal. Any other error ends the loop
    // without a lock and without a report.
    while (fcntl(fd, F_OFD_SETLKW, &lock) != 0 && errno == EINTR) {
    }
}

}  // namespace

File HoldNamedFile(std::string_view path) {
    // If the name moved to a new file during the wait, the old one is closed, and so unlocked,
    // before the next try. After four such misses the result is an unopened File, so callers must
    // check IsOpen.
    for (int attempt = 0; attempt < 4; ++attempt) {
        File held;
        if (CheckFileAccess(path) != FileAccess::ReadWrite) return held;
        held.Open(path, File::Mode::ReadWrite);
        held.LockWrites();
        // Another copy may have put a new file in its place while this one waited.
        if (IdentityOf(path) == held.Identity()) return held;
    }
    return {};
}

void File::LockWrites() {
    if (Fd_ >= 0 && LockDepth_++ == 0) SetWholeFileLock(Fd_, F_WRLCK);
}

void File::UnlockWrites() {
    if (Fd_ >= 0 && LockDepth_ > 0 && --LockDepth_ == 0) SetWholeFileLock(Fd_, F_UNLCK);
}

size_t File::ReadAt(int64_t offset, void* buffer, size_t size) {
    if (int err = FaultFor(FileOp::Read)) Fail("read", Path_, err);
    size_t done = 0;
    while (done < size) {
        ssize_t n = pread(Fd_, static_cast<char*>(buffer) + done, size - done, offset + static_cast<int64_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("read", Path_, errno);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

void File::WriteAt(int64_t offset, const void* data, size_t size) {
    if (int err = FaultFor(FileOp::Write)) Fail("write", Path_, err);
    size_t done = 0;
    while (done < size) {
        ssize_t n = pwrite(Fd_, static_cast<const char*>(data) + done, size - done, offset + static_cast<int64_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("write", Path_, errno);
        }
        done += static_cast<size_t>(n);
    }
    if (Named_) Tell(FileEventKind::Wrote, Path_, offset, {static_cast<const char*>(data), size});
}

void File::Append(std::string_view data) {
    if (int err = FaultFor(FileOp::Write)) Fail("write", Path_, err);
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(Fd_, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("write", Path_, errno);
        }
        done += static_cast<size_t>(n);
    }
    if (Named_) Tell(FileEventKind::Wrote, Path_, -1, data);
}

int64_t File::Size() {
    struct stat st;
    if (fstat(Fd_, &st) != 0) Fail("examine", Path_, errno);
    return st.st_size;
}

FileIdentity File::Identity() {
    struct stat st;
    if (fstat(Fd_, &st) != 0) Fail("examine", Path_, errno);
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

int File::LinkCount() {
    struct stat st;
    if (fstat(Fd_, &st) != 0) Fail("examine", Path_, errno);
    return static_cast<int>(st.st_nlink);
}

namespace {

FileIdentity IdentityOfStat(const struct stat& st) {
    return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

}  // namespace

std::optional<FileIdentity> IdentityOf(std::string_view path) {
    Resolved r = ResolveHostPath(path, nullptr);
    if (StatOf(r) != 0) return std::nullopt;
    return IdentityOfStat(r.St);
}

std::optional<FileIdentity> IdentityOfHostPath(const std::string& host) {
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return std::nullopt;
    return IdentityOfStat(st);
}

void File::Truncate(int64_t size) {
    if (int err = FaultFor(FileOp::Truncate)) Fail("truncate", Path_, err);
    if (ftruncate(Fd_, size) != 0) Fail("truncate", Path_, errno);
    if (Named_) Tell(FileEventKind::Truncated, Path_, size);
}

void File::Sync() {
    if (Fd_ < 0) return;
    // Pipes, devices and some file systems cannot be synced: that is no failure.
    if (fsync(Fd_) != 0 && errno != EINVAL && errno != EROFS) Fail("sync", Path_, errno);
    if (Named_) Tell(FileEventKind::Synced, Path_);
}

void File::StartWriteback(int64_t offset, int64_t size) {
    // Only a hint: where the system cannot, the sync does it all.
    if (Fd_ >= 0 && size > 0) (void)sync_file_range(Fd_, offset, size, SYNC_FILE_RANGE_WRITE);
}

void File::DataSync() {
    if (Fd_ < 0) return;
    if (fdatasync(Fd_) != 0 && errno != EINVAL && errno != EROFS) Fail("sync", Path_, errno);
    if (Named_) Tell(FileEventKind::Synced, Path_);
}

}  // namespace vora::platform
