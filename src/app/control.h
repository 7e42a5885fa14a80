// The program's one non-local exit. A routine deep inside a screen ends the
// work in hand by throwing NonLocalExit with the place to resume; the loop
// that owns that place catches it. Nothing else uses exceptions for control.
#pragma once

namespace vora {

enum class ResumeAt {
    OpeningMenu,      // the top of the opening-menu loop, which closes every file
    TopOfEntryLoop,   // the top of the data entry loop, record redrawn
    ProgramEnd,       // leave the program (after the exit steps of the opening menu)
};

struct NonLocalExit {
    ResumeAt where;
};

[[noreturn]] inline void ReturnToOpeningMenu() { throw NonLocalExit{ResumeAt::OpeningMenu}; }
[[noreturn]] inline void BackToTopOfLoop() { throw NonLocalExit{ResumeAt::TopOfEntryLoop}; }
[[noreturn]] inline void EndProgram() { throw NonLocalExit{ResumeAt::ProgramEnd}; }

}  // namespace vora
