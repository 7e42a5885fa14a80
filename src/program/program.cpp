/*
 * Wires one Program together: the contexts receive the shared clock and settings, and key input
 * gets its macro hooks. The hooks capture this Program's address, so it must stay where it was
 * built.
 */
#include "program/program.h"

#include "macros/macro_hooks.h"

namespace vora {

Program::Program(platform::Console& console, platform::Clock clock)
    : ProgramShared(clock),
      ScreenContext(console, ProgramShared::Clock, ProgramShared::Settings),
      DatafileContext(ProgramShared::Clock, ProgramShared::Settings),
      CalcContext(ProgramShared::Clock, ProgramShared::Settings, DatafileContext::Fields) {
    Keys.Macros.TakeKey = [this] { return TakeMacroKey(*this); };
    Keys.Macros.HandKey = [this](KeyPair key) { return HandKeyToMacros(*this, key); };
    Keys.Macros.Recording = [this] { return Macros.Recording; };
}

}  // namespace vora
