// The CalcFile (NAME.CAL): each field's calculation lines.
#pragma once

namespace vora {

struct Program;

// Reads DatafileName + ".CAL" into the calculation blocks, when it exists.
void LoadCalcFile(Program& p);

}  // namespace vora
