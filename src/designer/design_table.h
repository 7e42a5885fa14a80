// Changes to the design's fields. A field moves whole (name, width, row,
// label column, prompt, value, calculation) and the restructuring map's
// SourceIndex moves with it; SourceWidth stays indexed by source field
// number.
#pragma once

#include <string>
#include <string_view>

namespace vora {

struct Program;

// Inserts an empty field at index k (1 to FieldCount + 1); later fields move
// down by one. The caller checks the limit of MaxFields.
void InsertField(Program& p, int k);

// Deletes field k; later fields move up by one.
void DeleteField(Program& p, int k);

// Orders fields 1 to FieldCount by row and, within a row, by label column.
void SortByPosition(Program& p);

// The length of a field's label on the screen (its name without marks).
int LabelLength(const Program& p, int k);

// Rewrites every reference "[old name]" in the calculations of fields 0 to
// FieldCount as "[new name]". A calculation that mentions the field is
// stored back in capitals with the new name as typed; the others stay.
void RenameReferences(Program& p, std::string_view oldName, std::string_view newName);

}  // namespace vora
