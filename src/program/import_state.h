// A running import into the open datafile: the source file and whether each
// record is confirmed.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vora {

class DelimitedFile;

// What reading had to change in the user's text, told afterwards.
struct ImportChanges {
    int Unmapped = 0;     // characters code page 437 lacks, each stored as "?"
    int Cut = 0;          // values longer than their field, cut on the right
    int ExtraItems = 0;   // lines with text in items beyond the last field
    int JoinedLines = 0;  // line breaks inside quoted values, read as blanks
};

struct ImportIntoState {
    bool Active = false;
    bool Confirm = false;
    bool EscPressed = false;  // the last key read was Esc: ask whether to abort
    std::shared_ptr<DelimitedFile> Source;  // read a line at a time
    ImportChanges Changes;
    std::vector<int> Widths;  // the datafile's field widths, [0] 0
};

}  // namespace vora
