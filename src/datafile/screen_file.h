// The ScreenFile (NAME.SCR): reading it into the FieldTable.
#pragma once

#include <string>
#include <string_view>

namespace vora {
namespace platform {
struct DirectoryListings;
}

struct DatafileContext;
struct FieldTable;

enum class LoadPurpose { DataEntry, Designer };

// Makes room for `capacity` fields, every field and the header emptied.
void DimFieldTable(DatafileContext& p, int capacity);

// Reads DatafileName + ".SCR" into the FieldTable, then the CalcFile.
// False when either cannot be read or the ScreenFile is malformed, or when
// an interrupted rewrite cannot be finished (RecordState::failure says why).
// `listings` are those of the opening (see platform::DirectoryListings).
bool LoadScreenFile(DatafileContext& p, LoadPurpose purpose = LoadPurpose::DataEntry,
                    platform::DirectoryListings* listings = nullptr);

// Parses ScreenFile bytes into `table` (capacity as `purpose` asks).
// Returns false for a malformed file; `tooMany` is set to the capacity when
// the table cannot hold the fields.
bool ParseScreenFile(std::string_view bytes, FieldTable& table, LoadPurpose purpose);

// Byte offset from which the macro lines of the ScreenFile are searched.
long MacroSectionOffset(DatafileContext& p);
long MacroSectionOffset(std::string_view bytes, int fieldCount);

}  // namespace vora
