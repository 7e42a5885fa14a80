// The running actionfile: its steps, where it stands, and its paused copy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vora {

struct ActionStep {
    bool IsKey = false;    // a key step: the extended key `code` is pressed
    uint8_t Code = 0;
    std::string Datafile;  // a datafile step: the datafile to switch to
};

struct ActionState {
    std::vector<ActionStep> Steps;
    int ActionCount = 0;  // steps of the running actionfile; 0 = none running
    int ActionPos = 0;    // the last step performed
    int PausedCount = 0, PausedPos = 0;

    // A datafile step has sent the program to open its datafile; cleared
    // once a data entry screen runs. Still set at the opening menu, the
    // datafile could not be opened.
    bool OpeningStep = false;

    bool Batch = false;    // run from the command line: the program ends with the run
    std::string Failure;   // why the last run stopped before its end, or empty
    std::string Note;      // shown once on the opening menu
};

}  // namespace vora
