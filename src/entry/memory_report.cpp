/*
 * Formats three free-memory figures as one line and shows them, measured afresh on each call.
 */
#include "entry/memory_report.h"

#include "platform/memory.h"
#include "program/program.h"
#include "ui/message_box.h"

namespace vora {

std::string MemoryReportText(const platform::MemoryFigures& m) {
    // The blank stands where a minus would: 5 gives " 5", -5 gives "-5".
    auto number = [](int64_t n) { return (n < 0 ? "" : " ") + std::to_string(n); };
    return "String =" + number(m.HeapFree) + " Data =" + number(m.DataFree) + " Stack =" + number(m.StackFree);
}

void MemoryReport(Program& p) {
    std::string answer;
    MessageBox(p, MemoryReportText(platform::MeasureMemory()), answer, 0, BoxMode::Normal);
}

}  // namespace vora
