// The batch commands `vora --export` and `vora --import`: the same work as
// the menus, without a terminal and without screens. Messages are the
// program's own texts, on the error stream; the exit status is 0 when
// everything was done, 1 when the work failed or was refused (and then
// nothing was changed), 2 for wrong arguments.
#pragma once

#include <iosfwd>
#include <string>

namespace vora {

// Every record of `datafile` (a base name or path without extension), in
// record order, as export lines appended to `file`, or written to standard
// output when `file` is empty.
int ExportCommandLine(const std::string& datafile, const std::string& file);
int ExportCommandLine(const std::string& datafile, const std::string& file, std::ostream& out, std::ostream& err);

// Every line of `file` ("-" for standard input) as a new record of
// `datafile`; a datafile without a ScreenFile is created from the file as
// the Datafiles menu's "Import" creates NONAME.
int ImportCommandLine(const std::string& file, const std::string& datafile);
int ImportCommandLine(const std::string& file, const std::string& datafile, std::istream& in, std::ostream& err);

}  // namespace vora
