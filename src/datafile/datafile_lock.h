// The lock of a datafile. Copies of the program sharing datafile NAME take
// turns at every write through NAME.LCK, an empty file made the first time
// it is needed and never rewritten or removed (see platform/lock_file.h):
// a record write holds it from the count and the checks to the write; a
// rewrite of whole files (a sort, a new design, a rename, a new datafile,
// the ScreenFile's macros) from its first read to its switch; and the
// leftovers of an interrupted rewrite are only settled while holding it.
#pragma once

#include <string>

#include "platform/lock_file.h"

namespace vora {

struct DatafileContext;

// NAME.LCK.
std::string LockPath(const std::string& base);

// Holds the lock of the open datafile (DatafileName) for a scope.
class DatafileHold {
public:
    // One not held sets RecordState::failure to why.
    explicit DatafileHold(DatafileContext& p);
    DatafileHold(platform::LockFile& lock, const std::string& base) : Hold_(lock, LockPath(base)) {}
    // Held, or the file system keeps no locks.
    bool ok() const { return Hold_.ok(); }

private:
    platform::LockHold Hold_;
};

}  // namespace vora
