// Where macros are kept: their lines in the datafile's ScreenFile and their
// descriptions in the catalogue "MACROS.QBX", and the table in memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace vora {

struct Program;
struct FieldTable;

constexpr uint8_t DeletedMacroKey = 254;  // the hot key of a deleted table entry
constexpr int CatalogueRecordSize = 79;
inline constexpr const char* CatalogueName = "MACROS.QBX";

// The macro form of a key: Enter as 250, an extended key as 0 and its
// second code, any other key its character.
std::string MacroForm(platform::KeyPair key);

// True when no byte of `form` would break the line structure of the macro
// section: carriage return, line feed, the end mark 26.
bool SafeMacroBytes(std::string_view form);

// The table entry (1 to MacroCount) whose hot key is `code`, or 0.
int FindMacro(const FieldTable& t, uint8_t code);

// The ScreenFile bytes after storing `buffer` (hot key and keys) as a macro
// line: written at the first end mark from `from` on (one end mark added at
// the end first), the end mark kept after it.
std::string WithMacroStored(std::string bytes, long from, std::string_view buffer);

// The ScreenFile bytes without any macro line of hot key `code` (searched
// from `from` to the end mark): the rest moves forward and the freed bytes
// at the end become end marks, so the file keeps its length. `removed`
// counts the lines taken out.
std::string WithMacroDeleted(std::string bytes, long from, uint8_t code, int& removed);

// Appends MacroBuffer to the ScreenFile and to the table; `replacing`: the
// macro already on its hot key is taken out in the same rewrite, so that
// the file holds the old macro or the new one whatever interrupts it. False
// (after a message) when the ScreenFile could not be rewritten; it is then
// unchanged.
bool StoreMacro(Program& p, bool replacing = false);

// Removes the macro of hot key `code` from the ScreenFile and the table.
// False (after a message) when the ScreenFile could not be rewritten.
bool DeleteMacro(Program& p, uint8_t code);

// The catalogue name of a hot key's second code, such as "ALT-Q" or "F5";
// empty for codes without one.
std::string MacroKeyName(int code);

// The 79-byte catalogue record of a macro.
std::string CatalogueRecord(std::string_view datafile, int code, std::string_view description);

// The catalogue bytes after writing `record`: over the record with the same
// first 22 bytes, else after the last record in use.
std::string WithCatalogueRecord(std::string bytes, std::string_view record);

// Asks for the description of a macro (" Enter description: ").
std::string AskMacroDescription(Program& p);

// Writes the catalogue record of the macro on `hotKey` (both codes) with
// `description`; plain keys are not catalogued.
void CatalogueMacro(Program& p, std::string_view hotKey, std::string_view description);

// The catalogue name of the open datafile: its base name in capitals, at
// most 8 characters.
std::string CatalogueDatafileName(const Program& p);

}  // namespace vora
