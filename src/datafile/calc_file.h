// The CalcFile (NAME.CAL): the global "VARIABLES:" block and each field's
// calculation lines, read into the FieldTable as CalcBlocks (every line
// followed by a NUL).
#pragma once

#include <string>
#include <string_view>

namespace vora::platform {
struct DirectoryListings;
}

namespace vora {

struct DatafileContext;
struct FieldTable;

// Reads DatafileName + ".CAL" into the calculation blocks, when it exists.
// False when it exists but cannot be read. With `listings` its directory is
// read once for this and the other look-ups of the opening.
bool LoadCalcFile(DatafileContext& p, platform::DirectoryListings* listings = nullptr);

// Sets the blocks of `table` from CalcFile text (lines end in CR LF or LF).
void ParseCalcFile(std::string_view text, FieldTable& table);

// The line trimmed, with a "##" comment (not at its start) removed.
std::string StripCalcComment(std::string_view line);

// What a section header is compared by: the text trimmed, without its
// comment, in capitals. A field's name gives its key the same way, so a
// name with blanks around it or a "##" in it still finds its block.
std::string CalcHeaderKey(std::string_view text);

}  // namespace vora
