#include "datafile/calc_file.h"

#include "app/program.h"

namespace vora {

void LoadCalcFile(Program&) {}

}  // namespace vora
