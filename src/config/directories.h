// The directory settings: data, forms, action and save directories.
#pragma once

#include <string>
#include <string_view>

namespace vora {

struct Program;

// `dir` with a separator at its end ("\" typed by the user counts as one).
std::string WithTrailingSeparator(std::string dir);

// Makes the configured data directory current, asking `prompt` while it
// cannot be entered; without one (or with an empty answer) the data
// directory is the current directory.
void EnterDataDirectory(Program& p, std::string_view prompt);

// Makes `setting` (or, with `ask`, a directory the user types at `prompt`)
// current, asking again while it cannot be entered; on success the setting
// becomes the current directory. False when the user gives an empty answer.
bool EnterDirectorySetting(Program& p, std::string_view prompt, std::string& setting, bool ask);

// Gives empty forms, action and save directories their defaults and ends
// every directory setting in a separator. The save directory defaults to
// "A:\" only where a drive A is mapped; otherwise to the data directory.
void SettleDirectorySettings(Program& p);

}  // namespace vora
