// Actionfile playback: a batch of datafile and macro key steps fed to the
// data entry loop, one at each key wait.
#pragma once

#include <optional>
#include <string>

#include "program/control.h"

namespace vora {

struct Program;

// Reads the actionfile `path` and makes it the running one. A first line
// naming `openDatafile` (the datafile already open, "" for none) is
// dropped; blank lines are passed over. False when it cannot be read.
bool LoadActionfile(Program& p, const std::string& path, const std::string& openDatafile);

// Performs the next step: a datafile step leaves PendingDatafile, a key
// step a pending key. Nothing while a macro plays or a key is pending; Esc
// typed (or one that stopped a macro of the run) ends the run.
void ActionfileStep(Program& p);

// True while an actionfile runs (not paused).
bool ActionfileRunning(const Program& p);

// Ends the running actionfile; a non-empty `reason` says why it failed.
void EndActionfile(Program& p, const std::string& reason);

// What the data entry loop does before it waits for a key while an
// actionfile runs: the next steps, and OpeningMenu when a step names another
// datafile (the opening menu opens it), or when a run from the command line
// has ended.
std::optional<Next> FollowActionfile(Program& p);

// Ctrl-F7: pauses a playing macro and the running actionfile, or resumes them.
void PauseResume(Program& p);

// Alt-F5 "Invoke action": picks an actionfile and runs it from the next key wait.
Next InvokeActionCommand(Program& p);

// "Actionfiles" > "Create": an actionfile of macros picked from the catalogue.
void CreateActionfile(Program& p);

}  // namespace vora
