// What happens after a command or a screen has done its work. Every command
// returns a Next, and the loop that owns the place named acts on it: the data
// entry loop owns Stay and TopOfLoop, the loop that opens datafiles owns
// OpenOther, the opening menu owns OpeningMenu, and the run of the program
// owns EndProgram.
#pragma once

namespace vora {

enum class Next {
    Stay,         // go on reading keys where the command left the cursor
    TopOfLoop,    // the top of the data entry loop: the record redrawn, the first field entered
    OpeningMenu,  // leave the datafile for the opening menu, which closes every file
    OpenOther,    // close the datafile and open the one Settings::DatafileName now names
    EndProgram,   // leave the program (after the exit steps of the opening menu)
};

// Transitional: the thrown form of the exits above.
enum class ResumeAt { OpeningMenu, TopOfEntryLoop, ProgramEnd };
struct NonLocalExit {
    ResumeAt where;
};
[[noreturn]] inline void ReturnToOpeningMenu() { throw NonLocalExit{ResumeAt::OpeningMenu}; }
[[noreturn]] inline void BackToTopOfLoop() { throw NonLocalExit{ResumeAt::TopOfEntryLoop}; }
[[noreturn]] inline void EndProgram() { throw NonLocalExit{ResumeAt::ProgramEnd}; }

}  // namespace vora
