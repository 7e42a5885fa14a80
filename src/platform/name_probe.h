// Finding out whether a file name can be written to, without harm to what
// the name stands for.
#pragma once

#include <string_view>

namespace vora::platform {

// Throws IoError when nothing could be written under `path`: a file that
// cannot be created there, or something there that cannot be written. A
// regular file there is opened for appending and left as it is, however
// empty; a FIFO or a device (a printer is one) is only checked for write
// permission, never opened, so the probe never waits for a reader and never
// ends one's input. A name that links to nothing is probed where it points.
// The only file removed is the empty one the probe itself created.
void ProbeWritableName(std::string_view path);

}  // namespace vora::platform
