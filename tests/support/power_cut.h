// What a power cut in the middle of an operation can leave on the disk. A
// recording takes the files of a directory as they are (all on the disk),
// then notes the file operations the program makes there; afterwards it
// lays out again, in that directory, what the disk could hold had the power
// gone after any of them:
//   - a file keeps the bytes it held at its last sync; those written since
//     are all lost, or all kept with the last write cut short at a sector
//     boundary (a sector is 512 bytes), or kept so only in the file written
//     last (the disk wrote it first);
//   - a directory keeps the names it held at its last sync; the names made,
//     changed or removed since are all lost, or all kept.
// Each file stays the same file (device and inode) as during the recording:
// the recording keeps a second name for every file, in a directory beside.
// Only files named within the directory itself are followed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vora::platform {
struct FileEvent;
}

namespace vora::testing {

struct PowerCut {
    // What becomes of the bytes written since a file's last sync.
    enum class Bytes {
        Lost,        // all lost
        Kept,        // all kept (the last write maybe cut)
        KeptByLast,  // kept in the file the last operation wrote (maybe cut), lost in every other
    };
    size_t After = 0;           // how many of the recorded operations were done
    Bytes Bytes = Bytes::Lost;
    int64_t CutAt = -1;         // bytes kept: the last operation, a write, kept up to this file offset (-1: whole)
    bool NamesLost = false;     // every name change since its directory's last sync is lost
    std::string Describe() const;
};

class PowerCutRecording {
public:
    // Takes the files in `dir` as they are now; `spare` is an empty directory
    // on the same file system that the recording keeps its names in.
    PowerCutRecording(std::filesystem::path dir, std::filesystem::path spare);
    ~PowerCutRecording();
    PowerCutRecording(const PowerCutRecording&) = delete;
    PowerCutRecording& operator=(const PowerCutRecording&) = delete;

    // Notes the operations between Start and Stop. Paths are taken as
    // relative to `dir`, which should be the current directory meanwhile.
    void Start();
    void Stop();

    // What went wrong while recording (an operation outside the directory,
    // a file that could not be followed); empty when nothing did.
    const std::string& Problem() const { return Problem_; }
    size_t Operations() const { return Events_.size(); }
    // The recorded operations, one a line, for a failure message.
    std::string Log() const;

    // Every power cut of the model: after each operation, with the bytes
    // lost or kept (and each way the last write may be cut, in every file
    // or in its own alone), the names lost or kept.
    std::vector<PowerCut> Cuts() const;

    // The files the disk holds after `cut`: for each name, which file it
    // is and what it holds.
    using Files = std::map<std::string, std::pair<int, std::string>>;
    Files After(const PowerCut& cut) const;
    // Replaces everything in `dir` with `files`, each as the same file it was.
    void LayOut(const Files& files) const;

private:
    enum class Kind { Made, Emptied, Wrote, Truncated, Synced, SyncedNames, Renamed, Removed };
    struct Event {
        PowerCutRecording::Kind Kind;
        int File = -1;          // Made, Emptied, Wrote, Truncated, Synced; Renamed: the file moved
        std::string Name;       // Made, Renamed (from), Removed
        std::string Target;     // Renamed
        int64_t Offset = 0;     // Wrote (-1: at the end), Truncated
        std::string Bytes;      // Wrote
    };
    struct Found;

    void Note(const platform::FileEvent& event);
    // The name within the directory of a path the program used; empty (and
    // a problem noted) for one outside it.
    std::string NameOf(std::string_view path);
    // The file `name` names now: one known, or (with `mayBeNew`) a new one.
    // -1 (and a problem noted) when none.
    int FileNamed(const std::string& name, bool mayBeNew, bool* isNew = nullptr);
    std::filesystem::path Spare(int file) const;
    std::string Describe(const Event& e) const;

    std::filesystem::path Dir_, Spare_;
    std::vector<std::string> Initial_;  // the contents of each file at the start ("" for one made later)
    std::map<std::string, int> InitialNames_;
    std::map<std::pair<uint64_t, uint64_t>, int> ByIdentity_;
    std::vector<Event> Events_;
    std::string Problem_;
    bool Recording_ = false;
};

}  // namespace vora::testing
