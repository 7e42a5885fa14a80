// Import into the open datafile: every line of a delimited file becomes a
// new record, optionally after the user has confirmed it. The data entry
// loop runs the import one line at a time.
#pragma once

#include "program/control.h"

namespace vora {

struct Program;

// Shift-F5 and the Records menu's "Import": asks for the file and whether to
// confirm each record, and starts the import on the empty new record.
Next ImportIntoDatafile(Program& p);

// Whether an import is running; the data entry loop, at its top, runs
// ImportStep while it is.
bool ImportActive(const Program& p);

// One line: Esc typed ahead asks "Abort Import ? (y/N)"; the line is shown
// and asked about, or stored at once. At the end of the file (or on abort, or
// when a record cannot be stored) the import ends on the blank new record,
// with a note of what the text needed changing.
Next ImportStep(Program& p);

// Forgets a running import without a word: opening a datafile does this.
void CancelImport(Program& p);

}  // namespace vora
