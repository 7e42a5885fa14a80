// The entries of the "Configure" pull-down of the opening menu.
#pragma once

#include <string>
#include <vector>

#include "ui/menus.h"

namespace vora {

struct Program;

// The ten entries, in order.
const std::vector<std::string>& ConfigureItems();

// What the opening menu does after an entry.
enum class AfterConfigure {
    ShowPullDown,     // the pull-down again
    RedrawOpeningMenu // the opening menu drawn afresh (new colours or a new configuration)
};

// The "Date format: " prompt, preset with the date format. An answer that
// is a readable date form replaces it; any other is refused with a note
// that needs no key, and the date format stays as it was.
void AskDateForm(Program& p);

// Runs entry `item` (1 to 10) of the "Configure" pull-down; `place` is where
// the menus it opens stand.
AfterConfigure RunConfigureEntry(Program& p, int item, MenuPlace place);

}  // namespace vora
