// Saving a design: the ScreenFile (the old one kept as NAME.OLD), the
// CalcFile and the records in the new layout, put in place together.
#pragma once

#include <string>

namespace vora {

struct Program;

// The base name of a ScreenFile name: the text before its first ".".
std::string BaseNameOf(const std::string& screenFile);

// Saves the design held in the FieldTable as `screenFile` (such as
// "NEWDATA.SCR") and converts the datafile's records. A failure to write
// changes no file: the user is told and may try again; the answer no
// returns false.
bool SaveDesign(Program& p, const std::string& screenFile);

// Reads `screenFile` and its CalcFile for modification: label columns,
// names with their marks, blank record buffers, the identity map. False
// for a file that cannot be read or is damaged.
bool LoadDesign(Program& p, const std::string& screenFile);

// Starts an empty design: no fields, no header, an empty map.
void NewDesign(Program& p, const std::string& screenFile);

}  // namespace vora
