#include "datafile/design_switch.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "datafile/datafile_lock.h"
#include "platform/files.h"
#include "platform/lock_file.h"

namespace vora {
namespace {

constexpr FileOfDatafile SwitchedFiles[] = {FileOfDatafile::Records, FileOfDatafile::Calc, FileOfDatafile::Screen};

// The copies a kill leaves of files written beside and renamed over
// (platform::WriteFileAtomic): the ScreenFile with new macros, the old
// design kept as NAME.OLD.
constexpr const char* RewrittenWhole[] = {".SCR.vora-new", ".OLD.vora-new", ".SW$.vora-new"};

// The files a datafile keeps under its base name, its ScreenFile first. The
// journal and the files of a design switch are settled before a rename,
// never carried.
constexpr const char* DatafileExtensions[] = {".SCR", ".QBX", ".cal", ".xfr", ".OLD"};

// The file of `from` with extension `ext` and the name it takes under `to`,
// or nothing when `from` has no such file.
std::optional<std::pair<std::string, std::string>> MoveOf(const std::string& from, const std::string& to,
                                                          std::string_view ext) {
    const std::string host = platform::HostPath(from + std::string(ext));
    if (!platform::IsRegularFile(host)) return std::nullopt;
    return std::pair{host, to + host.substr(host.size() - ext.size())};
}

// Finishes a rename cut off after its marker: what is still under the old
// name moves (nothing that would replace a file).
void FinishRename(const std::string& to) {
    const std::string marker = RenameMarkerPath(to);
    if (!platform::IsRegularFile(marker)) return;
    const auto text = platform::ReadWholeFile(marker, 4096);
    if (!text) throw platform::IoError("read", marker, "it cannot be read");
    const std::string from = text->substr(0, text->find_first_of("\r\n"));
    for (const char* ext : DatafileExtensions) {
        const auto move = MoveOf(from, to, ext);
        if (move && !platform::PathExists(platform::HostPath(to + ext))) platform::RenameFile(move->first, move->second);
    }
    platform::SyncDirectoryOf(to);
    platform::RemoveFile(marker);
    platform::SyncDirectoryOf(to);
}

// The files a kill may leave beside the datafile, the marker first.
std::vector<std::string> LeftoverPaths(const std::string& base, bool withMarker) {
    std::vector<std::string> paths;
    if (withMarker) paths.push_back(SwitchMarkerPath(base));
    for (FileOfDatafile part : SwitchedFiles) paths.push_back(BesidePath(base, part));
    for (const char* extension : RewrittenWhole) paths.push_back(base + extension);
    return paths;
}

}  // namespace

std::string DatafilePath(const std::string& base, FileOfDatafile part) {
    switch (part) {
        case FileOfDatafile::Screen: return base + ".SCR";
        case FileOfDatafile::Calc: return base + ".cal";
        case FileOfDatafile::Records: return base + ".QBX";
    }
    return base;
}

std::string BesidePath(const std::string& base, FileOfDatafile part) {
    switch (part) {
        case FileOfDatafile::Screen: return base + ".SC$";
        case FileOfDatafile::Calc: return base + ".CA$";
        case FileOfDatafile::Records: return base + ".QB$";
    }
    return base;
}

std::string SwitchMarkerPath(const std::string& base) { return base + ".SW$"; }

namespace {

// Writes the marker that says every beside file is complete. The beside
// files (synced by their writers) must be named on the disk before it. The
// marker's name is what counts: a marker cut short by a kill or a power cut
// still says so, so its bytes need no sync of their own.
void PutSwitchMarker(const std::string& base) {
    platform::SyncDirectoryOf(base);
    const std::string markerPath = SwitchMarkerPath(base);
    try {
        platform::File marker(markerPath, platform::File::Mode::CreateNew);
        marker.WriteAt(0, "design switch\r\n", 15);
        platform::SyncDirectoryOf(base);
    } catch (const platform::IoError&) {
        // Not made: the switch must not happen later behind the user's back.
        try {
            if (platform::PathExists(markerPath)) platform::RemoveFile(markerPath);
        } catch (const platform::IoError&) {
            // Still there: the next opening finishes the switch, every file complete.
        }
        throw;
    }
}

}  // namespace

void CommitDesignSwitch(const std::string& base) {
    std::vector<std::string> beside;
    for (FileOfDatafile part : SwitchedFiles) beside.push_back(BesidePath(base, part));
    const std::vector<bool> present = platform::PathsExist(beside);
    if (std::count(present.begin(), present.end(), true) != 1) {
        PutSwitchMarker(base);
        FinishDesignSwitch(base);
        return;
    }
    // A switch of one file is one rename, whole by itself: it needs no
    // marker. A power cut before the rename is on the disk leaves the old
    // file and a beside file that, without a marker, the next opening removes.
    try {
        FinishRename(base);
        for (size_t i = 0; i < beside.size(); ++i)
            if (present[i]) platform::RenameFile(beside[i], DatafilePath(base, SwitchedFiles[i]));
        platform::SyncDirectoryOf(base);
    } catch (const platform::IoError&) {
        // The file is complete: with the marker after all, the next opening
        // puts it in place, as it does for a switch of several files.
        try {
            PutSwitchMarker(base);
        } catch (const platform::IoError&) {
            // No marker: the old file stands, and the beside file goes.
        }
        throw;
    }
    DiscardBesideFiles(base);  // what is left is unfinished copies of files rewritten whole
}

std::string RenameMarkerPath(const std::string& base) { return base + ".RN$"; }

MoveResult MoveDatafile(const std::string& from, const std::string& to, std::optional<platform::IoError>* failure) {
    std::vector<std::pair<std::string, std::string>> moves;
    for (const char* ext : DatafileExtensions) {
        if (platform::PathExists(platform::HostPath(to + ext))) return MoveResult::NameTaken;
        if (auto move = MoveOf(from, to, ext)) moves.push_back(*move);
    }
    const std::string marker = RenameMarkerPath(to);
    try {
        platform::File m(marker, platform::File::Mode::CreateNew);
        const std::string text = from + "\r\n";
        m.WriteAt(0, text.data(), text.size());
        m.Sync();
        platform::SyncDirectoryOf(to);
    } catch (const platform::IoError& e) {
        if (failure) *failure = e;
        try {
            if (platform::PathExists(marker)) platform::RemoveFile(marker);
        } catch (const platform::IoError&) {
            // Left: the next opening of the new name makes the rename the user
            // asked for, every file moving whole, so nothing is lost.
        }
        return MoveResult::Failed;
    }
    for (size_t i = 0; i < moves.size(); ++i) {
        try {
            platform::RenameFile(moves[i].first, moves[i].second);
        } catch (const platform::IoError& e) {
            if (failure) *failure = e;
            // The files moved so far go back, so that the datafile keeps one name.
            bool back = true;
            for (size_t j = i; j-- > 0;) {
                try {
                    platform::RenameFile(moves[j].second, moves[j].first);
                } catch (const platform::IoError&) {
                    back = false;  // split between the names: the marker stays to join them
                }
            }
            try {
                platform::SyncDirectoryOf(to);
                if (back) platform::RemoveFile(marker);
            } catch (const platform::IoError&) {
                // Left: the next opening of the new name finishes the rename.
            }
            return MoveResult::Failed;
        }
    }
    try {
        platform::SyncDirectoryOf(to);
        platform::RemoveFile(marker);
        platform::SyncDirectoryOf(to);
    } catch (const platform::IoError&) {
        // Every file has moved: a marker left behind finds nothing more to move.
    }
    return MoveResult::Moved;
}

void FinishDesignSwitch(const std::string& base) {
    FinishRename(base);
    const std::string marker = SwitchMarkerPath(base);
    if (!platform::PathExists(marker)) {
        DiscardBesideFiles(base);
        return;
    }
    for (FileOfDatafile part : SwitchedFiles) {
        const std::string beside = BesidePath(base, part);
        if (platform::PathExists(beside)) platform::RenameFile(beside, DatafilePath(base, part));
    }
    platform::SyncDirectoryOf(base);
    platform::RemoveFile(marker);
    DiscardBesideFiles(base);  // what is left is unfinished copies of files rewritten whole
}

bool LeftoversPresent(const std::string& base, platform::DirectoryListings* listings) {
    // One look at the directory for all of them: they are nearly always absent.
    std::vector<std::string> paths = LeftoverPaths(base, true);
    paths.push_back(RenameMarkerPath(base));
    const std::vector<bool> present = platform::PathsExist(paths, listings);
    return std::find(present.begin(), present.end(), true) != present.end();
}

bool SettleLeftovers(platform::LockFile& lock, const std::string& base, std::optional<platform::IoError>* failure,
                     platform::DirectoryListings* listings) {
    if (!LeftoversPresent(base, listings)) return true;
    // Finishing the switch renames and removes names the listings hold.
    if (listings) listings->Forget();
    DatafileHold hold(lock, base);
    if (!hold.ok()) {
        if (failure) *failure = lock.Failure();
        return false;
    }
    try {
        FinishDesignSwitch(base);
    } catch (const platform::IoError& e) {
        if (failure) *failure = e;
        return false;
    }
    return true;
}

void DiscardBesideFiles(const std::string& base) {
    const std::vector<std::string> leftovers = LeftoverPaths(base, false);
    const std::vector<bool> present = platform::PathsExist(leftovers);
    for (size_t i = 0; i < leftovers.size(); ++i) {
        try {
            if (present[i]) platform::RemoveFile(leftovers[i]);
        } catch (const platform::IoError&) {
            // A leftover that cannot be removed is harmless: without the
            // marker it is never put in place, and the next save rewrites it.
        }
    }
}

}  // namespace vora
