// The screen designer: creating, modifying and renaming a datafile.
#pragma once

#include <string>

namespace vora {

struct Program;

// "Create": asks for a new datafile's name in the data directory and runs
// the designer on it (an existing name is modified instead). Returns with
// no datafile open.
void CreateDatafile(Program& p);

// "Modify": runs the designer on the datafile whose ScreenFile is
// `screenFile` (such as "CONTACTS.SCR", in the current directory).
void ModifyDatafile(Program& p, const std::string& screenFile);

// "Rename": renames the files of the datafile with base name `baseName`.
// Returns the base name the datafile has afterwards.
std::string RenameDatafile(Program& p, const std::string& baseName);

}  // namespace vora
