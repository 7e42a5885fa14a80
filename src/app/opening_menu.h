// The opening menu: the screen shown when no datafile is open.
#pragma once

namespace vora {

struct Program;

// The opening-menu loop from its top. The program ends from it with EndProgram().
[[noreturn]] void OpeningMenu(Program& p);

}  // namespace vora
