// Carrying the stored records into a new layout.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vora {

struct Program;

// How each field of the new layout takes its data from a stored record.
// Vectors are indexed from 1 (index 0 unused).
struct RecordMap {
    std::vector<int> SourceIndex;  // per new field: the source field, 0 = none
    std::vector<int> NewWidth;     // per new field
    std::vector<int> SourceWidth;  // per source field: its width in the stored record

    int FieldCount() const { return static_cast<int>(NewWidth.size()) - 1; }
    int SourceFieldCount() const { return static_cast<int>(SourceWidth.size()) - 1; }
    int OldLength() const;
    int NewLength() const;
    // True when every record would be rewritten with the same bytes.
    bool IsIdentity() const;
};

// The map of the design being edited (the FieldTable's widths and the
// designer's SourceIndex, SourceWidth and SourceFieldCount).
RecordMap CurrentRecordMap(const Program& p);

// One stored record (OldLength bytes) in the new layout (NewLength bytes):
// each field takes its source field's bytes, cut or blank-padded on the right.
std::string ConvertRecord(std::string_view old, const RecordMap& map);

// Converts the RecordFile of datafile `base` into the new layout, written
// beside it (see design_switch.h) while "Modifying data ..." is shown.
// Returns false when the RecordFile is to stay as it is: it is missing or
// empty, the stored layout has no fields, or nothing would change. Throws
// platform::IoError when reading or writing fails (the beside copy may then
// be incomplete; it is never put in place without the switch marker).
bool RestructureRecords(Program& p, const std::string& base);

// The same conversion between two files, without any screen.
bool ConvertRecordFile(const std::string& from, const std::string& to, const RecordMap& map);

}  // namespace vora
