// A new datafile built from a delimited file: the number of fields from the
// first line, each field as wide as its longest value, the records in the
// order of the lines. The Datafiles menu's "Import" builds NONAME this way
// and offers to rename it; `vora --import` builds a datafile of any name.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/delimited_file.h"
#include "interchange/delimited_text.h"
#include "platform/files.h"
#include "program/control.h"

namespace vora {

struct Program;

constexpr int MaxImportWidth = 79;
constexpr int MaxGuessedLine = 78;  // a first line without items this long or less is one field

// The messages of a refused import; after each, nothing has been written.
inline constexpr const char* CannotDetermineFields = "Cannot determine fields - File must be Ascii comma delimited.";
inline constexpr const char* TooManyRecords = "Too many records to import - Maximum is 32,767";
inline constexpr const char* TooManyFields = "Too many fields to import - Maximum is 250";
inline constexpr const char* NotEnoughSpace = "Not enough free disk space";
inline constexpr const char* WriteError = "Disk space or Write error";

struct DelimitedLayout {
    int Fields = 0;
    std::vector<int> Width;  // index 1..fields
    int Records = 0;         // lines that hold a record
    int RecordLength = 0;
    std::vector<std::string> Labels;  // index 1..fields; none: "F1:", "F2:", ...
};

enum class FieldCount {
    Found,         // the first line has commas or quoted items
    OneField,      // it has neither: one field, after the message
    Undetermined,  // neither, and too long for one field: refused after the message
    TooMany,       // more fields than a datafile can have
    NoLines,
};

// The number of fields the first line of `lines` gives.
FieldCount CountDelimitedFields(RecordLines& lines, int& fields);
FieldCount CountDelimitedFields(std::string_view text, int& fields);

// The analysis pass: every line counted and every item measured as it will
// be placed (at most MaxImportWidth). `progress` is called now and then with
// the lines read so far. Line breaks read inside quotes are counted by a
// DelimitedFile itself; for text in memory they are added to `changes`.
void MeasureDelimitedText(RecordLines& lines, DelimitedLayout& layout, ImportChanges& changes,
                          const std::function<void(int)>& progress = {});
void MeasureDelimitedText(std::string_view text, DelimitedLayout& layout, ImportChanges& changes,
                          const std::function<void(int)>& progress = {});

// Field labels from the items of a header line, for fields of `widths`
// (index 1..): in capitals, ending in ":", without marks, quotes or brackets,
// each different from the others and short enough to leave room for its data
// area on a row of the screen. An item that leaves nothing is named Fk:.
std::vector<std::string> HeaderLabels(const std::vector<std::string>& items, const std::vector<int>& widths);

// The ScreenFile of the new datafile: fields "F1:", "F2:", ... one a row from
// row 2 with fewer than 21 fields, else left to right from row 1, column 1.
std::string NewScreenFileText(const DelimitedLayout& layout);

enum class BuildResult {
    Built,
    NoRoom,
    WriteError,
    Exists,  // nothing written: a file of the datafile is there (with `onlyIfFree`)
};

// Writes datafile `base` (a path without extension) from `text`: the
// RecordFile, the ScreenFile and an empty CalcFile are written beside and
// put in place together, replacing a datafile of that name whole, or, with
// `onlyIfFree`, only where none of its files exists. All of it holding the
// datafile's lock, so two copies building one datafile take turns. On
// failure nothing of it has changed, and `failure` (if given) says what failed.
BuildResult BuildDatafile(const std::string& base, RecordLines& lines, const DelimitedLayout& layout,
                          const std::function<void(int)>& progress = {}, bool onlyIfFree = false,
                          std::optional<platform::IoError>* failure = nullptr);
BuildResult BuildDatafile(const std::string& base, std::string_view text, const DelimitedLayout& layout,
                          const std::function<void(int)>& progress = {}, bool onlyIfFree = false,
                          std::optional<platform::IoError>* failure = nullptr);

// The Datafiles menu's "Import": asks for the file, builds NONAME in the data
// directory, offers to rename it and opens it (Next::OpenOther with
// DatafileName set). Next::Stay when nothing was built: the pull-down again.
Next ImportNewDatafile(Program& p);

}  // namespace vora
