// The Alt-F9 list of catalogued macros.
#pragma once

#include <cstdint>
#include <string>

namespace vora {

struct Program;

enum class MacroScope {
    OpenDatafile,  // the macros of the open datafile (its trimmed name compared whole)
    Every,         // every catalogued macro, as when no datafile is open
};

struct MacroChoice {
    bool Chosen = false;
    uint8_t Code = 0;      // the hot key's second code
    std::string Datafile;  // the datafile it belongs to, as catalogued, blanks removed
};

// Lists the catalogue's macros for the user to choose one. On a choice the
// hot key is left pending (PendingKey), so that the next GetKey starts it;
// otherwise nothing is pending. "MACROS.QBX file not found !" when there is
// no catalogue.
MacroChoice ChooseMacro(Program& p, MacroScope scope);

}  // namespace vora
