// Fault injection and operation counts for the file layer, through the
// observer seam the program leaves empty; and the drive table a test sets.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/file_observer.h"

namespace vora::platform {

// The Nth operation of a kind from now on fails with `errnum`, once or from
// then on.
void InjectFault(FileOp op, int nth, int errnum, bool persistent);
void ClearFaults();
int CountOps(FileOp op);  // operations of a kind since the last ClearFaults

// Runs `action` just before the Nth file operation of any kind from now on
// (as another program changing the file, or a kill, would come between two).
void RunBeforeOp(int nth, std::function<void()> action);

// Calls `watch` with every file operation that succeeded from now on
// (nullptr: no more).
void WatchFileEvents(std::function<void(const FileEvent&)> watch);

// Sets VORA_DRIVES for the rest of the test (nullopt: no drive table).
void SetDriveTableForTesting(std::optional<std::string> table);

}  // namespace vora::platform
