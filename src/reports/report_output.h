// A produced report written out in pages: to a file ("Save") or to the
// printer ("Print"), through the printer layer.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vora {

struct Program;
struct ProducedReport;

// The report in pages, as the bytes `send` receives in order: each page
// framed by the title with its page count, the header text and the column
// headings, report lines broken to the page width after the left margin,
// and ended by the footer text and a form feed; the last page ends with the
// summary and totals lines. Lines end in CR LF without trailing blanks,
// except a report line's pieces before its last. ReportTotals is summed
// afresh from the records as they are now, and the summary and totals lines
// rebuilt.
void WriteReportPages(Program& p, ProducedReport& r, const std::function<void(std::string_view)>& send);

// Sends the printer codes' start sequence and the pages to `target`: a
// printer or serial device, or a file appended to (`overwrite`: the file
// replaced whole, never left half written). A failing write sounds the bell
// and shows "Device Not Ready or Output Error" with a note that says why;
// what was written stays. False then. A PRINTERSETUP that is not a code
// string refuses a device before anything is sent; a file is written
// without the codes, and a note names the setting.
bool OutputReport(Program& p, const std::string& target, bool overwrite);

}  // namespace vora
