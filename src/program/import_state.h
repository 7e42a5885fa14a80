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
    int unmapped = 0;     // characters code page 437 lacks, each stored as "?"
    int cut = 0;          // values longer than their field, cut on the right
    int extraItems = 0;   // lines with text in items beyond the last field
    int joinedLines = 0;  // line breaks inside quoted values, read as blanks
};

struct ImportIntoState {
    bool active = false;
    bool confirm = false;
    bool escPressed = false;  // the last key read was Esc: ask whether to abort
    std::shared_ptr<DelimitedFile> source;  // read a line at a time
    ImportChanges changes;
    std::vector<int> widths;  // the datafile's field widths, [0] 0
};

}  // namespace vora
