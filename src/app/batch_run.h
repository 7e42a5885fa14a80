// `vora --run NAME.ACT`: an actionfile run without a terminal or screens.
#pragma once

#include <string>

namespace vora {

struct Program;

// Starts up, runs the actionfile as "Execute" would and ends with the run.
// Returns 0 when every step was done, else 1 with `reason` set.
int RunActionfileBatch(Program& p, const std::string& actionfile, std::string& reason);

}  // namespace vora
