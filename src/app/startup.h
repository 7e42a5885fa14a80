// Start-up, opening a datafile, and the run of the program as a whole.
#pragma once

#include <string>

#include "program/control.h"

namespace vora {

struct Program;
namespace platform {
struct DirectoryListings;
}

// Runs the program from start-up to its end. `argument` is the command-line
// datafile name (may be empty). False when it ended because a key script ran
// out rather than from the opening menu.
bool RunProgram(Program& p, const std::string& argument);

// The start-up steps up to the first screen. `listings` keep the reads of
// directories its look-ups made, for the opening that follows at once.
void StartUp(Program& p, platform::DirectoryListings* listings = nullptr);

// Reads DatafileName's ScreenFile and CalcFile and opens its RecordFile.
// False when it cannot be opened; a note for the next key says why, and
// says so too when the RecordFile opened for viewing only.
// `listings` are those of the moment it opens in (see
// platform::DirectoryListings); a second try reads afresh.
bool OpenDatafile(Program& p, platform::DirectoryListings* listings = nullptr);

// Opens DatafileName and runs its data entry screen, then each further
// datafile the screen asks for, one after the other. Returns OpeningMenu or
// EndProgram.
// The first opening belongs to the moment of `listings`.
Next RunDatafiles(Program& p, platform::DirectoryListings* listings = nullptr);

// Closes every open file of the program (the open RecordFile among them).
void CloseAllFiles(Program& p);

}  // namespace vora
