// Rewriting stored records so that a kill at any moment leaves them all old
// or all new. A killed write may stop where a page of the file begins, so a
// rewrite that crosses such a boundary is first put in a journal file beside
// the RecordFile; the next opening replays a journal whose rewrite did not
// finish.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vora {

namespace platform {
class File;
}

// Every page size is a multiple of this; a write within one such block is
// never cut by a kill.
constexpr int64_t kWriteBlockBytes = 4096;

// The journal of datafile `base` (NAME.QBJ).
std::string JournalPath(const std::string& base);

// Writes `bytes` over stored bytes of `file` at `offset`. Throws
// platform::IoError when a write fails; the stored bytes are then as they
// were, or (when only removing the journal failed) as intended.
void RewriteStored(platform::File& file, const std::string& journal, int64_t offset, std::string_view bytes);

// Finishes the rewrite a complete journal holds and removes the journal.
// A torn or foreign journal is removed without touching the file.
void ReplayJournal(platform::File& file, const std::string& journal);

}  // namespace vora
