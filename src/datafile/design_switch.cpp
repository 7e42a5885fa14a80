/*
 * Replaces a datafile's parts as one change, with the marker's existence deciding the outcome.
 * CommitDesignSwitch makes the beside files durable, writes the marker and hands over to
 * FinishDesignSwitch, which works only from what it finds on disk and so can also run alone after
 * an interruption.
 */
#include "datafile/design_switch.h"

#include "platform/files.h"

namespace vora {
namespace {

constexpr DatafilePart kParts[] = {DatafilePart::Records, DatafilePart::Calc, DatafilePart::Screen};

void SyncDirectoryOf(const std::string& path) {
    // The slash is kept: "data/club" gives "data/", "/club" gives "/", and a bare "club" gives
    // ".".
    size_t slash = path.find_last_of("/\\");
    platform::SyncFile(slash == std::string::npos ? "." : path.substr(0, slash + 1));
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
    // The beside files must be on the disk before the marker says so.
    for (DatafilePart part : kParts)
        if (platform::PathExists(BesidePath(base, part))) platform::SyncFile(BesidePath(base, part));
    SyncDirectoryOf(base);
    platform::WriteFileAtomic(SwitchMarkerPath(base), "design switch\r\n");
    // The marker's directory entry must last before any rename; otherwise a crash could leave one
    // part new and the rest discarded.
    SyncDirectoryOf(base);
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
        // A part already renamed has no beside file left, so a repeated run skips it.
        if (platform::PathExists(beside)) platform::RenameFile(beside, DatafilePath(base, part));
    }
    // The renames must be on disk before the marker goes, since nothing would complete them
    // afterwards.
    SyncDirectoryOf(base);
    platform::RemoveFile(marker);
}

void DiscardBesideFiles(const std::string& base) {
    for (DatafilePart part : kParts) {
        const std::string beside = BesidePath(base, part);
        // Caught per file, so one failure does not stop the others being removed.
        try {
            if (platform::PathExists(beside)) platform::RemoveFile(beside);
        } catch (const platform::IoError&) {
            // A leftover that cannot be removed is harmless: without the
            // marker it is never put in place, and the next save rewrites it.
        }
    }
}

}  // namespace vora
