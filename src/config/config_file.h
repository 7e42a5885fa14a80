// The configuration file: KEY=value items, one a line, read at start-up and
// written by "Save Configuration".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vora::platform {
struct DirectoryListings;
}

namespace vora {

struct Program;
struct Settings;

// The longest date form: what the date form prompts take.
constexpr size_t DateFormLength = 10;
// A configuration file is a few hundred bytes; a longer one is not read.
constexpr size_t MaxConfigBytes = 64 * 1024;

// The items of one line: a quoted item runs to its closing quote, an
// unquoted one to the next comma (its double quotes dropped); blanks around
// an item are ignored.
std::vector<std::string> SplitConfigItems(std::string_view line);

// Applies every item of a configuration text to the settings (colour pairs
// only as text forms). Unknown keys are ignored; an item that is a key alone
// empties that setting. A DATEFORM that is no readable date form
// (IsReadableDateForm) is ignored, so the date form stays as it was.
// AUTOCALC is on for the value ON (any case) and off for anything else.
void ReadConfigText(Settings& s, std::string_view text);

// The fifteen lines "KEY=value" in double quotes, CR LF, that a save writes,
// and a sixteenth, AUTOCALC=ON, when that is set.
std::string ConfigText(const Settings& s);

// A typed setting as the file can keep it: every value stands between double
// quotes with no escape for one inside, so a double quote becomes an apostrophe.
std::string WithoutQuotes(std::string text);

// The configuration file in use: the configured name, else the program
// directory's "VORA.CNF".
std::string ConfigFilePath(const Settings& s);

// Reads the configuration file if it is a regular file of at most
// MaxConfigBytes (anything else counts as missing: a FIFO would hang, a
// link to a device never end), fills empty settings with their defaults
// and normalises the colours. With `listings` the directory is read once
// for this and the other look-ups of the start.
void LoadConfig(Program& p, platform::DirectoryListings* listings = nullptr);

// Writes the configuration file anew (old or new contents, never a mix).
// Throws platform::IoError.
void SaveConfig(Program& p);

}  // namespace vora
