#include "program/program.h"

#include "macros/macro_hooks.h"

namespace vora {

Program::Program(platform::Console& console, platform::Clock clock)
    : ProgramShared(clock),
      ScreenContext(console, ProgramShared::clock, ProgramShared::settings),
      DatafileContext(ProgramShared::clock, ProgramShared::settings),
      CalcContext(ProgramShared::clock, ProgramShared::settings, DatafileContext::fields) {
    keys.macros.takeKey = [this] { return TakeMacroKey(*this); };
    keys.macros.handKey = [this](KeyPair key) { return HandKeyToMacros(*this, key); };
    keys.macros.recording = [this] { return macros.Recording; };
}

}  // namespace vora
