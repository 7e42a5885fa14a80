// A running import into the open datafile: the source text, where the next
// line starts and whether each record is confirmed.
#pragma once

#include <cstddef>
#include <string>

#include "interchange/delimited_text.h"

namespace vora {

struct ImportIntoState {
    bool active = false;
    bool confirm = false;
    bool escPressed = false;  // the last key read was Esc: ask whether to abort
    std::string text;         // the whole source file, in code page 437
    size_t pos = 0;           // where the next line starts
    ImportChanges changes;
};

}  // namespace vora
