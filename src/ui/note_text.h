// The words of a status note that names a file or a device.
#pragma once

#include <string>
#include <string_view>

namespace vora {

// `before` + `name` + `after`, with `name` shortened from the left ("...")
// when the whole would not fit the status line, so that the file's own
// name, at the end, is the part that stays.
std::string NoteNaming(std::string_view before, std::string_view name, std::string_view after = "");

}  // namespace vora
