#include "datafile/datafile_lock.h"

#include "datafile/datafile_context.h"
#include "platform/files.h"

namespace vora {

std::string LockPath(const std::string& base) {
    // Spelled as the ScreenFile is, so that copies naming the datafile in
    // other cases still share one lock.
    if (const auto screen = platform::ExistingHostPath(base + ".SCR"))
        return screen->substr(0, screen->size() - 4) + ".LCK";
    return base + ".LCK";
}

DatafileHold::DatafileHold(DatafileContext& p) : Hold_(p.Records.Lock, LockPath(p.Settings.DatafileName)) {
    if (!Hold_.ok()) p.Records.Failure = p.Records.Lock.Failure();  // the write that needed it fails
}

}  // namespace vora
