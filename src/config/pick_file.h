// Picking a file from one of the configured directories.
#pragma once

#include <string>
#include <string_view>

namespace vora {

struct Program;

// Changes to `directory` (asking with `prompt` when it is empty or cannot be
// entered; the directory entered is kept there), offers the files matching `pattern` such as "*.ACT" and
// changes back. Returns the picked file's directory and name followed by
// the pattern without its "*" (".ACT"), or "" when nothing was picked.
std::string PickFileInDirectory(Program& p, std::string_view pattern, std::string_view prompt,
                                std::string& directory);

}  // namespace vora
