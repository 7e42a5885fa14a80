// The opening menu: the screen shown when no datafile is open.
#pragma once

namespace vora {

struct Program;

// The opening-menu loop from its top. Returns when the program is to end.
void OpeningMenu(Program& p);

}  // namespace vora
