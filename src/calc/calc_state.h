// Calculation variables, the last result and the Autocalc switch.
#pragma once

#include <string>
#include <vector>

namespace vora {

constexpr int MaxCalcVariables = 64;

// A variable set by an assignment line such as X!=[PRICE]*2: the name with
// its "!", the value as text without leading blanks or commas.
struct CalcVariable {
    std::string Name;
    std::string Value;
};

struct CalcState {
    std::vector<CalcVariable> Variables;  // emptied by every field calculation run
    long double LastResult = 0;           // the most recent operator's result
    bool Autocalc = false;                // whenever a datafile is opened: off, or on with AUTOCALC=ON
};

}  // namespace vora
