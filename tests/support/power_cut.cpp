/*
 * Replays recorded file operations to work out what a directory could hold had the power gone at
 * some point among them. The constructor numbers the files present; between Start and Stop, events
 * pass through Note, which turns paths into file numbers with NameOf and FileNamed and appends to
 * Events_. Cuts lists the possible interruptions, After replays the events up to one of them in
 * memory, and LayOut writes the result back into the directory. A file's number indexes Initial_
 * and names its hard link in the spare directory, so contents follow the file and not its name.
 */
#include "support/power_cut.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/file_observer.h"
#include "support/file_faults.h"

namespace vora::testing {
namespace fs = std::filesystem;

namespace {

constexpr int64_t SectorBytes = 512;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

std::string PowerCut::Describe() const {
    std::string s = "power cut after operation " + std::to_string(After) + ": ";
    switch (Bytes) {
        case Bytes::Lost: s += "unsynced bytes lost"; break;
        case Bytes::Kept: s += "unsynced bytes kept"; break;
        case Bytes::KeptByLast: s += "unsynced bytes kept only in the file written last"; break;
    }
    if (Bytes != Bytes::Lost && CutAt >= 0) s += ", the last write cut at offset " + std::to_string(CutAt);
    return s + (NamesLost ? ", unsynced names lost" : ", unsynced names kept");
}

PowerCutRecording::PowerCutRecording(fs::path dir, fs::path spare) : Dir_(std::move(dir)), Spare_(std::move(spare)) {
    for (const auto& entry : fs::directory_iterator(Dir_)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        const int file = FileNamed(name, true);
        if (file >= 0) {
            Initial_[static_cast<size_t>(file)] = ReadAll(entry.path());
            // Two names of one file get the same number from FileNamed, so both lead to the same
            // contents.
            InitialNames_[name] = file;
        }
    }
}

PowerCutRecording::~PowerCutRecording() { Stop(); }

void PowerCutRecording::Start() {
    Recording_ = true;
    platform::WatchFileEvents([this](const platform::FileEvent& e) { Note(e); });
}

// Does nothing unless recording, so the destructor after an earlier Stop leaves alone a watcher
// set in the meantime.
void PowerCutRecording::Stop() {
    if (Recording_) platform::WatchFileEvents(nullptr);
    Recording_ = false;
}

fs::path PowerCutRecording::Spare(int file) const { return Spare_ / ("file" + std::to_string(file)); }

// With the directory's own path or ./ in front, A.DAT comes out as plain A.DAT; sub/A.DAT still
// holds a slash and is noted as a problem.
std::string PowerCutRecording::NameOf(std::string_view path) {
    std::string p(path);
    const std::string prefix = Dir_.string() + "/";
    if (p.starts_with(prefix)) p.erase(0, prefix.size());
    while (p.starts_with("./")) p.erase(0, 2);
    if (p.empty() || p.find('/') != std::string::npos) {
        Problem_ += "an operation outside the directory: " + std::string(path) + "\n";
        return {};
    }
    return p;
}

int PowerCutRecording::FileNamed(const std::string& name, bool mayBeNew, bool* isNew) {
    if (isNew) *isNew = false;
    if (name.empty()) return -1;
    const fs::path path = Dir_ / name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        Problem_ += "no file is named " + name + "\n";
        return -1;
    }
    const std::pair<uint64_t, uint64_t> identity{st.st_dev, st.st_ino};
    if (auto it = ByIdentity_.find(identity); it != ByIdentity_.end()) return it->second;
    if (!mayBeNew) {
        Problem_ += name + " names a file not followed\n";
        return -1;
    }
    const int file = static_cast<int>(Initial_.size());
    Initial_.emplace_back();
    ByIdentity_[identity] = file;
    // A second name keeps the file itself, whatever the program does with its name.
    std::error_code ec;
    // The link also keeps the inode in use after the program removes the file; otherwise a new
    // file could get the same inode and be taken for the old one.
    fs::create_hard_link(path, Spare(file), ec);
    if (ec) Problem_ += "cannot keep " + name + ": " + ec.message() + "\n";
    if (isNew) *isNew = true;
    return file;
}

// Files are looked up during the event itself, because a later rename or removal can make the same
// name lead elsewhere.
void PowerCutRecording::Note(const platform::FileEvent& e) {
    using K = platform::FileEventKind;
    Event ev;
    switch (e.Kind) {
        case K::Waiting:
        case K::Locked:
        case K::Unlocked: return;  // a lock leaves nothing on the disk
        case K::Created: {
            ev.Name = NameOf(e.Path);
            bool isNew = false;
            ev.File = FileNamed(ev.Name, true, &isNew);
            // An existing file truncated on opening stays the same file.
            ev.Kind = isNew ? Kind::Made : Kind::Emptied;
            break;
        }
        case K::Wrote: {
            ev.Kind = Kind::Wrote;
            ev.File = FileNamed(NameOf(e.Path), false);
            ev.Bytes = e.Bytes;
            ev.Offset = e.Offset;
            if (ev.Offset < 0) {
                // An append lands at the end the file had.
                struct stat st;
                // The size already counts the bytes just written: 300 bytes after an append of 100
                // put it at offset 200.
                if (stat((Dir_ / NameOf(e.Path)).c_str(), &st) == 0)
                    ev.Offset = static_cast<int64_t>(st.st_size) - static_cast<int64_t>(e.Bytes.size());
            }
            break;
        }
        case K::Truncated:
            ev.Kind = Kind::Truncated;
            ev.File = FileNamed(NameOf(e.Path), false);
            ev.Offset = e.Offset;
            break;
        case K::Synced:
            ev.Kind = Kind::Synced;
            ev.File = FileNamed(NameOf(e.Path), false);
            break;
        case K::SyncedDirectory: {
            const std::string d(e.Path);
            if (d != "." && d != Dir_.string()) return;  // another directory's names
            ev.Kind = Kind::SyncedNames;
            break;
        }
        case K::Renamed:
            ev.Kind = Kind::Renamed;
            ev.Name = NameOf(e.Path);
            ev.Target = NameOf(e.Target);
            ev.File = FileNamed(ev.Target, false);
            break;
        case K::Removed:
            // No file number is looked up: the name is already gone, and After needs nothing but
            // the name to erase it.
            ev.Kind = Kind::Removed;
            ev.Name = NameOf(e.Path);
            break;
    }
    Events_.push_back(std::move(ev));
}

std::string PowerCutRecording::Describe(const Event& e) const {
    const std::string file = "file" + std::to_string(e.File);
    switch (e.Kind) {
        case Kind::Made: return "made " + e.Name + " (" + file + ")";
        case Kind::Emptied: return "emptied " + file;
        case Kind::Wrote:
            return "wrote " + std::to_string(e.Bytes.size()) + " bytes at " + std::to_string(e.Offset) + " of " + file;
        case Kind::Truncated: return "truncated " + file + " to " + std::to_string(e.Offset);
        case Kind::Synced: return "synced " + file;
        case Kind::SyncedNames: return "synced the names";
        case Kind::Renamed: return "renamed " + e.Name + " to " + e.Target;
        case Kind::Removed: return "removed " + e.Name;
    }
    return {};
}

std::string PowerCutRecording::Log() const {
    std::string s;
    for (const auto& [name, file] : InitialNames_)
        s += "  at the start: " + name + " is file" + std::to_string(file) + "\n";
    // Numbered from 1, so operation N here is the last one done in a cut whose After is N.
    for (size_t i = 0; i < Events_.size(); ++i) s += "  " + std::to_string(i + 1) + ". " + Describe(Events_[i]) + "\n";
    return s;
}

std::vector<PowerCut> PowerCutRecording::Cuts() const {
    std::vector<PowerCut> cuts;
    for (size_t after = 0; after <= Events_.size(); ++after) {
        using B = decltype(PowerCut::Bytes);
        for (bool namesLost : {false, true}) {
            cuts.push_back({after, B::Lost, -1, namesLost});
            cuts.push_back({after, B::Kept, -1, namesLost});
            if (after == 0 || Events_[after - 1].Kind != Kind::Wrote) continue;
            cuts.push_back({after, B::KeptByLast, -1, namesLost});
            const Event& w = Events_[after - 1];
            const int64_t end = w.Offset + static_cast<int64_t>(w.Bytes.size());
            // Boundaries count from the start of the file, not of the write: 1000 bytes at offset
            // 100 end at 1100 and are cut at 512 and 1024, while 512 bytes at offset 0 are not
            // cut.
            for (int64_t at = (w.Offset / SectorBytes + 1) * SectorBytes; at < end; at += SectorBytes)
                for (B bytes : {B::Kept, B::KeptByLast}) cuts.push_back({after, bytes, at, namesLost});
        }
    }
    return cuts;
}

PowerCutRecording::Files PowerCutRecording::After(const PowerCut& cut) const {
    // Synced is what the file held at its last sync, Current what the program would read back; the
    // cut picks one of the two for each file.
    struct State {
        std::string Synced, Current;
    };
    std::vector<State> files;
    for (const std::string& bytes : Initial_) files.push_back({bytes, bytes});
    std::map<std::string, int> names = InitialNames_, syncedNames = InitialNames_;
    for (size_t i = 0; i < cut.After && i < Events_.size(); ++i) {
        const Event& e = Events_[i];
        // An event whose file was not found is skipped, which keeps -1 out of the name maps and so
        // out of the index into files below. Syncs of the names and removals carry no file number
        // and still count.
        if (e.File < 0 && e.Kind != Kind::SyncedNames && e.Kind != Kind::Removed) continue;
        State* f = e.File >= 0 ? &files[static_cast<size_t>(e.File)] : nullptr;
        switch (e.Kind) {
            case Kind::Made:
                *f = {};
                names[e.Name] = e.File;
                break;
            // Only Current changes, so a cut that loses unsynced bytes brings the old contents
            // back.
            case Kind::Emptied: f->Current.clear(); break;
            case Kind::Wrote: {
                std::string_view bytes = e.Bytes;
                // Keeps the part of the last write that lies before the cut: cut at 512, a write
                // at offset 100 keeps 412 bytes.
                if (i + 1 == cut.After && cut.CutAt >= 0)
                    bytes = bytes.substr(0, static_cast<size_t>(std::max<int64_t>(cut.CutAt - e.Offset, 0)));
                const size_t at = static_cast<size_t>(e.Offset);
                if (f->Current.size() < at + bytes.size()) f->Current.resize(at + bytes.size(), '\0');
                f->Current.replace(at, bytes.size(), bytes);
                break;
            }
            case Kind::Truncated: f->Current.resize(static_cast<size_t>(e.Offset), '\0'); break;
            case Kind::Synced: f->Synced = f->Current; break;
            case Kind::SyncedNames: syncedNames = names; break;
            case Kind::Renamed:
                // Erased before the target is set, so that a file renamed to its own name keeps
                // it.
                names.erase(e.Name);
                names[e.Target] = e.File;
                break;
            case Kind::Removed: names.erase(e.Name); break;
        }
    }
    const int lastWritten =
        cut.After > 0 && cut.After <= Events_.size() && Events_[cut.After - 1].Kind == Kind::Wrote
            ? Events_[cut.After - 1].File
            : -1;
    Files out;
    // With the names lost, a file removed since their last sync is back under its name, and one
    // made since is missing.
    for (const auto& [name, file] : cut.NamesLost ? syncedNames : names) {
        const State& f = files[static_cast<size_t>(file)];
        const bool kept = cut.Bytes == PowerCut::Bytes::Kept ||
                          (cut.Bytes == PowerCut::Bytes::KeptByLast && file == lastWritten);
        out[name] = {file, kept ? f.Current : f.Synced};
    }
    return out;
}

void PowerCutRecording::LayOut(const Files& files) const {
    // Listed first, since it is unspecified what a directory iterator still finds once entries are
    // removed under it.
    std::vector<fs::path> present;
    for (const auto& entry : fs::directory_iterator(Dir_)) present.push_back(entry.path());
    for (const fs::path& path : present) fs::remove_all(path);
    // The links in the spare directory outlive the removal above, so one recording can be laid out
    // again for cut after cut.
    for (const auto& [name, file] : files) {
        // Written through the second name: the file stays the one it was.
        std::ofstream(Spare(file.first), std::ios::binary | std::ios::trunc) << file.second;
        fs::create_hard_link(Spare(file.first), Dir_ / name);
    }
}

}  // namespace vora::testing
