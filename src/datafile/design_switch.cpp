#include "datafile/design_switch.h"

#include <algorithm>
#include <vector>

#include "datafile/datafile_lock.h"
#include "platform/files.h"
#include "platform/lock_file.h"

namespace vora {
namespace {

constexpr DatafilePart kParts[] = {DatafilePart::Records, DatafilePart::Calc, DatafilePart::Screen};

// The copies a kill leaves of files written beside and renamed over
// (platform::WriteFileAtomic): the ScreenFile with new macros, the old
// design kept as NAME.OLD.
constexpr const char* kRewrittenWhole[] = {".SCR.vora-new", ".OLD.vora-new", ".SW$.vora-new"};

// The files a kill may leave beside the datafile, the marker first.
std::vector<std::string> LeftoverPaths(const std::string& base, bool withMarker) {
    std::vector<std::string> paths;
    if (withMarker) paths.push_back(SwitchMarkerPath(base));
    for (DatafilePart part : kParts) paths.push_back(BesidePath(base, part));
    for (const char* extension : kRewrittenWhole) paths.push_back(base + extension);
    return paths;
}

}  // namespace

std::string DatafilePath(const std::string& base, DatafilePart part) {
    switch (part) {
        case DatafilePart::Screen: return base + ".SCR";
        case DatafilePart::Calc: return base + ".cal";
        case DatafilePart::Records: return base + ".QBX";
    }
    return base;
}

std::string BesidePath(const std::string& base, DatafilePart part) {
    switch (part) {
        case DatafilePart::Screen: return base + ".SC$";
        case DatafilePart::Calc: return base + ".CA$";
        case DatafilePart::Records: return base + ".QB$";
    }
    return base;
}

std::string SwitchMarkerPath(const std::string& base) { return base + ".SW$"; }

void CommitDesignSwitch(const std::string& base) {
    // The beside files (synced by their writers) must be named on the disk
    // before the marker says they are complete. The marker's name is what
    // counts: a marker cut short by a kill still says so.
    platform::SyncDirectoryOf(base);
    const std::string markerPath = SwitchMarkerPath(base);
    try {
        platform::File marker(markerPath, platform::File::Mode::CreateNew);
        marker.WriteAt(0, "design switch\r\n", 15);
        marker.Sync();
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
    FinishDesignSwitch(base);
}

void FinishDesignSwitch(const std::string& base) {
    const std::string marker = SwitchMarkerPath(base);
    if (!platform::PathExists(marker)) {
        DiscardBesideFiles(base);
        return;
    }
    for (DatafilePart part : kParts) {
        const std::string beside = BesidePath(base, part);
        if (platform::PathExists(beside)) platform::RenameFile(beside, DatafilePath(base, part));
    }
    platform::SyncDirectoryOf(base);
    platform::RemoveFile(marker);
    DiscardBesideFiles(base);  // what is left is unfinished copies of files rewritten whole
}

bool LeftoversPresent(const std::string& base) {
    // One look at the directory for all of them: they are nearly always absent.
    const std::vector<bool> present = platform::PathsExist(LeftoverPaths(base, true));
    return std::find(present.begin(), present.end(), true) != present.end();
}

bool SettleLeftovers(platform::LockFile& lock, const std::string& base) {
    if (!LeftoversPresent(base)) return true;
    DatafileHold hold(lock, base);
    if (!hold.ok()) return false;
    try {
        FinishDesignSwitch(base);
    } catch (const platform::IoError&) {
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
