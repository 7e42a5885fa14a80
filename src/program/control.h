// What happens after a command or a screen has done its work. Every command
// returns a Next, and the loop that owns the place named acts on it: the data
// entry loop owns Stay and TopOfLoop, the loop that opens datafiles
// (RunDatafiles) owns OpenOther, and the run of the program (RunProgram) owns
// OpeningMenu and EndProgram.
//
// Exceptions carry no control. Three kinds are thrown, each caught close by:
// - platform::IoError, a file or device failure: the guarded operations catch
//   it and say so, NoteFailure naming the file and the reason; one that
//   escapes them reaches RunProgram, which shows " Disk/File Error " with that
//   note and returns to the opening menu;
// - CalcError, a calculation that cannot be carried out: the calculation
//   keys and the calculator catch it and show its text;
// - platform::ScriptEnded, thrown by the headless console when its key
//   script is used up and a key is asked for: every screen is abandoned at
//   once, and RunProgram ends the program with its normal exit steps. Handing
//   "no more keys" back through every caller of GetKey would be absurd.
#pragma once

namespace vora {

enum class Next {
    Stay,         // go on reading keys where the command left the cursor
    TopOfLoop,    // the top of the data entry loop: the record redrawn, the first field entered
    OpeningMenu,  // leave the datafile for the opening menu, which closes every file
    OpenOther,    // close the datafile and open the one Settings::DatafileName now names
    EndProgram,   // leave the program (after the exit steps of the opening menu)
};

}  // namespace vora
