// Asking for the name of a file to import from or export to.
#pragma once

#include <string>

namespace vora {

struct Program;

constexpr int FileNameWidth = 67;

// The prompt box "Enter filename : " (67 characters, in capitals), preset
// with `name`, asked again while the name cannot be opened for appending
// ("File Create/Naming Error ! "). An empty answer (or Esc) leaves `name`
// empty. `forReading`: an existing file is taken as it is, so that a file
// the user may only read can still be imported.
void AskFileName(Program& p, std::string& name, bool forReading = false);

}  // namespace vora
