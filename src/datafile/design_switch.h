// Putting a saved design in place. The new ScreenFile, CalcFile and
// RecordFile are written beside the old ones (NAME.SC$, NAME.CA$,
// NAME.QB$); once all are complete a marker file NAME.SW$ is written, and
// then each is renamed over its old file. An interrupted switch is finished
// the next time the datafile is opened: with the marker present the renames
// are completed, without it the beside files are incomplete and removed. So
// at every moment the datafile reads wholly old or wholly new. A switch of
// one file alone (a sort's RecordFile) is its rename, with no marker.
//
// Everything here is done holding the datafile's lock (datafile_lock.h):
// another copy's switch in progress looks just like an interrupted one.
#pragma once

#include <optional>
#include <string>

#include "platform/files.h"

namespace vora {

namespace platform {
class LockFile;
}

enum class FileOfDatafile { Screen, Calc, Records };

// The file of a datafile part: NAME.SCR, NAME.cal, NAME.QBX.
std::string DatafilePath(const std::string& base, FileOfDatafile part);
// The new file written beside it: NAME.SC$, NAME.CA$, NAME.QB$.
std::string BesidePath(const std::string& base, FileOfDatafile part);
// The marker that says every beside file is complete: NAME.SW$.
std::string SwitchMarkerPath(const std::string& base);

// Writes the marker, then renames the beside files into place and removes
// the marker (one beside file is renamed without one); the beside files
// must be synced. Throws platform::IoError
// (the next open finishes the switch when the marker was written).
void CommitDesignSwitch(const std::string& base);

// Completes a switch that was interrupted after its marker was written, or
// removes the beside files of one interrupted before, and the unfinished
// copies of files rewritten whole. Throws IoError.
void FinishDesignSwitch(const std::string& base);

// Renames every file of datafile `from` (its ScreenFile, RecordFile,
// CalcFile, TransferFile and old design) to base name `to`, each keeping
// its extension's spelling, holding the locks of both names. A marker
// TO.RN$ naming `from` is on the disk before the first rename and goes after
// the last, so that a rename cut off by a kill or a power cut is finished the
// next time `to` is opened, and the datafile is never left split between two
// names. NameTaken when a file of `to` exists (nothing is moved); Failed
// with `failure` (if given) saying what failed.
enum class MoveResult { Moved, NameTaken, Failed };
MoveResult MoveDatafile(const std::string& from, const std::string& to,
                        std::optional<platform::IoError>* failure = nullptr);
std::string RenameMarkerPath(const std::string& base);

// Whether a switch or a whole-file rewrite of datafile `base` is unfinished
// (or under way in another copy).
// With `listings` the directory is read once for this and the other
// look-ups of the opening.
bool LeftoversPresent(const std::string& base, platform::DirectoryListings* listings = nullptr);
// Settles the leftovers, if any, with `lock` held for the datafile: a copy
// that is rewriting is waited for. False when they could not be settled
// (the lock cannot be had, or the leftovers not be put right), `failure`
// (if given) saying what failed. `listings` serve the look for leftovers,
// and are forgotten when there were some to settle.
bool SettleLeftovers(platform::LockFile& lock, const std::string& base,
                     std::optional<platform::IoError>* failure = nullptr,
                     platform::DirectoryListings* listings = nullptr);

// Removes the beside files (not the marker). Never throws.
void DiscardBesideFiles(const std::string& base);

}  // namespace vora
