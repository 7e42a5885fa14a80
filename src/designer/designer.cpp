#include "designer/designer.h"

#include "app/program.h"

namespace vora {

void CreateDatafile(Program&) {}
void ModifyDatafile(Program&, const std::string&) {}
void RenameDatafile(Program&, const std::string&) {}

}  // namespace vora
