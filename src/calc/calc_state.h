// Calculation variables, the last result and the Autocalc switch.
#pragma once

namespace vora {

struct CalcState {};

}  // namespace vora
