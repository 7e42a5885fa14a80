#include "support/power_cut.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/file_observer.h"
#include "support/file_faults.h"

namespace vora::testing {
namespace fs = std::filesystem;

namespace {

constexpr int64_t kSectorBytes = 512;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

std::string PowerCut::Describe() const {
    std::string s = "power cut after operation " + std::to_string(after) + ": ";
    switch (bytes) {
        case Bytes::Lost: s += "unsynced bytes lost"; break;
        case Bytes::Kept: s += "unsynced bytes kept"; break;
        case Bytes::KeptByLast: s += "unsynced bytes kept only in the file written last"; break;
    }
    if (bytes != Bytes::Lost && cutAt >= 0) s += ", the last write cut at offset " + std::to_string(cutAt);
    return s + (namesLost ? ", unsynced names lost" : ", unsynced names kept");
}

PowerCutRecording::PowerCutRecording(fs::path dir, fs::path spare) : dir_(std::move(dir)), spare_(std::move(spare)) {
    for (const auto& entry : fs::directory_iterator(dir_)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        const int file = FileNamed(name, true);
        if (file >= 0) {
            initial_[static_cast<size_t>(file)] = ReadAll(entry.path());
            initialNames_[name] = file;
        }
    }
}

PowerCutRecording::~PowerCutRecording() { Stop(); }

void PowerCutRecording::Start() {
    recording_ = true;
    platform::WatchFileEvents([this](const platform::FileEvent& e) { Note(e); });
}

void PowerCutRecording::Stop() {
    if (recording_) platform::WatchFileEvents(nullptr);
    recording_ = false;
}

fs::path PowerCutRecording::Spare(int file) const { return spare_ / ("file" + std::to_string(file)); }

std::string PowerCutRecording::NameOf(std::string_view path) {
    std::string p(path);
    const std::string prefix = dir_.string() + "/";
    if (p.starts_with(prefix)) p.erase(0, prefix.size());
    while (p.starts_with("./")) p.erase(0, 2);
    if (p.empty() || p.find('/') != std::string::npos) {
        problem_ += "an operation outside the directory: " + std::string(path) + "\n";
        return {};
    }
    return p;
}

int PowerCutRecording::FileNamed(const std::string& name, bool mayBeNew, bool* isNew) {
    if (isNew) *isNew = false;
    if (name.empty()) return -1;
    const fs::path path = dir_ / name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        problem_ += "no file is named " + name + "\n";
        return -1;
    }
    const std::pair<uint64_t, uint64_t> identity{st.st_dev, st.st_ino};
    if (auto it = byIdentity_.find(identity); it != byIdentity_.end()) return it->second;
    if (!mayBeNew) {
        problem_ += name + " names a file not followed\n";
        return -1;
    }
    const int file = static_cast<int>(initial_.size());
    initial_.emplace_back();
    byIdentity_[identity] = file;
    // A second name keeps the file itself, whatever the program does with its name.
    std::error_code ec;
    fs::create_hard_link(path, Spare(file), ec);
    if (ec) problem_ += "cannot keep " + name + ": " + ec.message() + "\n";
    if (isNew) *isNew = true;
    return file;
}

void PowerCutRecording::Note(const platform::FileEvent& e) {
    using K = platform::FileEventKind;
    Event ev;
    switch (e.kind) {
        case K::Waiting:
        case K::Locked:
        case K::Unlocked: return;  // a lock leaves nothing on the disk
        case K::Created: {
            ev.name = NameOf(e.path);
            bool isNew = false;
            ev.file = FileNamed(ev.name, true, &isNew);
            // An existing file truncated on opening stays the same file.
            ev.kind = isNew ? Kind::Made : Kind::Emptied;
            break;
        }
        case K::Wrote: {
            ev.kind = Kind::Wrote;
            ev.file = FileNamed(NameOf(e.path), false);
            ev.bytes = e.bytes;
            ev.offset = e.offset;
            if (ev.offset < 0) {
                // An append lands at the end the file had.
                struct stat st;
                if (stat((dir_ / NameOf(e.path)).c_str(), &st) == 0)
                    ev.offset = static_cast<int64_t>(st.st_size) - static_cast<int64_t>(e.bytes.size());
            }
            break;
        }
        case K::Truncated:
            ev.kind = Kind::Truncated;
            ev.file = FileNamed(NameOf(e.path), false);
            ev.offset = e.offset;
            break;
        case K::Synced:
            ev.kind = Kind::Synced;
            ev.file = FileNamed(NameOf(e.path), false);
            break;
        case K::SyncedDirectory: {
            const std::string d(e.path);
            if (d != "." && d != dir_.string()) return;  // another directory's names
            ev.kind = Kind::SyncedNames;
            break;
        }
        case K::Renamed:
            ev.kind = Kind::Renamed;
            ev.name = NameOf(e.path);
            ev.target = NameOf(e.target);
            ev.file = FileNamed(ev.target, false);
            break;
        case K::Removed:
            ev.kind = Kind::Removed;
            ev.name = NameOf(e.path);
            break;
    }
    events_.push_back(std::move(ev));
}

std::string PowerCutRecording::Describe(const Event& e) const {
    const std::string file = "file" + std::to_string(e.file);
    switch (e.kind) {
        case Kind::Made: return "made " + e.name + " (" + file + ")";
        case Kind::Emptied: return "emptied " + file;
        case Kind::Wrote:
            return "wrote " + std::to_string(e.bytes.size()) + " bytes at " + std::to_string(e.offset) + " of " + file;
        case Kind::Truncated: return "truncated " + file + " to " + std::to_string(e.offset);
        case Kind::Synced: return "synced " + file;
        case Kind::SyncedNames: return "synced the names";
        case Kind::Renamed: return "renamed " + e.name + " to " + e.target;
        case Kind::Removed: return "removed " + e.name;
    }
    return {};
}

std::string PowerCutRecording::Log() const {
    std::string s;
    for (const auto& [name, file] : initialNames_)
        s += "  at the start: " + name + " is file" + std::to_string(file) + "\n";
    for (size_t i = 0; i < events_.size(); ++i) s += "  " + std::to_string(i + 1) + ". " + Describe(events_[i]) + "\n";
    return s;
}

std::vector<PowerCut> PowerCutRecording::Cuts() const {
    std::vector<PowerCut> cuts;
    for (size_t after = 0; after <= events_.size(); ++after) {
        using B = PowerCut::Bytes;
        for (bool namesLost : {false, true}) {
            cuts.push_back({after, B::Lost, -1, namesLost});
            cuts.push_back({after, B::Kept, -1, namesLost});
            if (after == 0 || events_[after - 1].kind != Kind::Wrote) continue;
            cuts.push_back({after, B::KeptByLast, -1, namesLost});
            const Event& w = events_[after - 1];
            const int64_t end = w.offset + static_cast<int64_t>(w.bytes.size());
            for (int64_t at = (w.offset / kSectorBytes + 1) * kSectorBytes; at < end; at += kSectorBytes)
                for (B bytes : {B::Kept, B::KeptByLast}) cuts.push_back({after, bytes, at, namesLost});
        }
    }
    return cuts;
}

PowerCutRecording::Files PowerCutRecording::After(const PowerCut& cut) const {
    struct State {
        std::string synced, current;
    };
    std::vector<State> files;
    for (const std::string& bytes : initial_) files.push_back({bytes, bytes});
    std::map<std::string, int> names = initialNames_, syncedNames = initialNames_;
    for (size_t i = 0; i < cut.after && i < events_.size(); ++i) {
        const Event& e = events_[i];
        if (e.file < 0 && e.kind != Kind::SyncedNames && e.kind != Kind::Removed) continue;
        State* f = e.file >= 0 ? &files[static_cast<size_t>(e.file)] : nullptr;
        switch (e.kind) {
            case Kind::Made:
                *f = {};
                names[e.name] = e.file;
                break;
            case Kind::Emptied: f->current.clear(); break;
            case Kind::Wrote: {
                std::string_view bytes = e.bytes;
                if (i + 1 == cut.after && cut.cutAt >= 0)
                    bytes = bytes.substr(0, static_cast<size_t>(std::max<int64_t>(cut.cutAt - e.offset, 0)));
                const size_t at = static_cast<size_t>(e.offset);
                if (f->current.size() < at + bytes.size()) f->current.resize(at + bytes.size(), '\0');
                f->current.replace(at, bytes.size(), bytes);
                break;
            }
            case Kind::Truncated: f->current.resize(static_cast<size_t>(e.offset), '\0'); break;
            case Kind::Synced: f->synced = f->current; break;
            case Kind::SyncedNames: syncedNames = names; break;
            case Kind::Renamed:
                names.erase(e.name);
                names[e.target] = e.file;
                break;
            case Kind::Removed: names.erase(e.name); break;
        }
    }
    const int lastWritten =
        cut.after > 0 && cut.after <= events_.size() && events_[cut.after - 1].kind == Kind::Wrote
            ? events_[cut.after - 1].file
            : -1;
    Files out;
    for (const auto& [name, file] : cut.namesLost ? syncedNames : names) {
        const State& f = files[static_cast<size_t>(file)];
        const bool kept = cut.bytes == PowerCut::Bytes::Kept ||
                          (cut.bytes == PowerCut::Bytes::KeptByLast && file == lastWritten);
        out[name] = {file, kept ? f.current : f.synced};
    }
    return out;
}

void PowerCutRecording::LayOut(const Files& files) const {
    std::vector<fs::path> present;
    for (const auto& entry : fs::directory_iterator(dir_)) present.push_back(entry.path());
    for (const fs::path& path : present) fs::remove_all(path);
    for (const auto& [name, file] : files) {
        // Written through the second name: the file stays the one it was.
        std::ofstream(Spare(file.first), std::ios::binary | std::ios::trunc) << file.second;
        fs::create_hard_link(Spare(file.first), dir_ / name);
    }
}

}  // namespace vora::testing
