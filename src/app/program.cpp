/*
 * Builds a Program that borrows its console, which must outlive it, and wires in the macro hooks.
 */
#include "app/program.h"

#include "macros/macro_hooks.h"

namespace vora {

Program::Program(platform::Console& console, platform::Clock clock) : console(&console), clock(clock) {
    keys.macros = {TakeMacroKey, HandKeyToMacros};
}

}  // namespace vora
