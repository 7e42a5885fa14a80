// The words of a status note that names a file or a device.
#pragma once

#include <string>
#include <string_view>

namespace vora {

namespace platform {
struct IoError;
}
struct ScreenContext;

// `before` + `name` + `after`, with `name` shortened from the left ("...")
// when the whole would not fit the status line, so that the file's own
// name, at the end, is the part that stays.
std::string NoteNaming(std::string_view before, std::string_view name, std::string_view after = "");

// What failed and why, for the status line: "Cannot write /data/CUST.QBX:
// No space left on device" (the file's name shortened as by NoteNaming).
std::string FailureNote(const platform::IoError& e);
// Every command tells of a failed file or device operation this way, beside
// the message it shows, if any: FailureNote on the status line until the
// next key, so no key is asked for and replayed keys do as they did.
void NoteFailure(ScreenContext& p, const platform::IoError& e);

}  // namespace vora
