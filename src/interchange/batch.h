// The batch commands `vora --export` and `vora --import`: the same work as
// the menus, without a terminal and without screens. Messages are the
// program's own texts, on the error stream; the exit status is 0 when
// everything was done, 1 when the work failed or was refused (and then
// nothing was changed), 2 for wrong arguments.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/text_encoding.h"

namespace vora {

// Whether a write to standard output may wait for its reader (a pipe, a
// terminal, a socket) or never does (a regular file, /dev/null).
enum class OutputWaits { Maybe, Never };

// Every record of `datafile` (a base name or path without extension), in
// record order, as export lines in `charset` appended to `file`, or written
// to standard output when `file` is empty. A file of the datafile itself is
// refused as the target (`output`: the file standard output writes to).
// The lines are those of the records at one moment: read holding the
// datafile's lock, and written meanwhile where no write waits (`waits`, for
// standard output; a named file is looked at), else from a copy taken
// first, so that the lock is never held while a reader keeps a write waiting.
int ExportCommandLine(const std::string& datafile, const std::string& file, platform::Charset charset);
int ExportCommandLine(const std::string& datafile, const std::string& file, platform::Charset charset,
                      std::ostream& out, std::ostream& err, std::optional<platform::FileIdentity> output = {},
                      OutputWaits waits = OutputWaits::Maybe);

// Every line of `file` ("-" for standard input), read as a stream, as a new
// record of `datafile`; when none of its files exists the datafile is
// created from the file as the Datafiles menu's "Import" creates NONAME. A
// RecordFile or CalcFile without its ScreenFile is refused. With `header`
// the first line names the fields of a new datafile and is no record; into
// an existing datafile it is skipped.
int ImportCommandLine(const std::string& file, const std::string& datafile, bool header);
int ImportCommandLine(const std::string& file, const std::string& datafile, bool header, std::istream& in,
                      std::ostream& err);

}  // namespace vora
