// Start-up, opening a datafile, and the run of the program as a whole.
#pragma once

#include <string>

namespace vora {

struct Program;

// Runs the program from start-up to its end. `argument` is the command-line
// datafile name (may be empty).
void RunProgram(Program& p, const std::string& argument);

// The start-up steps up to the first screen.
void StartUp(Program& p);

// Opens DatafileName and enters the data entry screen.
void OpenDatafile(Program& p);

// Closes every open file of the program (the open RecordFile among them).
void CloseAllFiles(Program& p);

// The left column and width of a pull-down for `items` centred on `centre`.
struct PullDownPlace {
    int left;
    int width;
};
PullDownPlace PlacePullDown(const std::string* items, int count, int centre);

}  // namespace vora
