// Calculation variables, the last result and the Autocalc switch.
#pragma once

namespace vora {

struct CalcState {
    bool Autocalc = false;  // fields recalculate as the cursor enters them
};

}  // namespace vora
