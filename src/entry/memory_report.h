// The memory report command.
#pragma once

#include <string>

namespace vora {

struct Program;
namespace platform {
struct MemoryFigures;
}

// "String = N Data = N Stack = N", each number with its leading blank.
std::string MemoryReportText(const platform::MemoryFigures& m);

// Shows the free memory of this process and waits for a key.
void MemoryReport(Program& p);

}  // namespace vora
