// Producing a report: Shift-F4 collects the records that pass the search
// query, totals them, sorts them on the active sort field and shows them in
// the report window; Alt-F4 shows the last report again while it still
// fits. The window's F10 menu saves, prints, fills forms and exports.
#pragma once

#include <vector>

#include "program/control.h"

namespace vora {

struct Program;

// Shift-F4 "Create Report" (also the Query/Report menu's "Get Report  SHIFT F4").
Next CreateReportCommand(Program& p);

// Alt-F4 "Show Report" ("Toggle report ALT F4"): the last report again when
// it was made with the query as it stands, the lists and sort have not
// changed since, it has a record, no replace is pending and the datafile
// holds as many records as then; otherwise a new report as with Shift-F4.
Next ShowReportCommand(Program& p);

// The record numbers of the last report, in report order, as Del in the
// window left them; empty when there is none. The report menu's "Formfill"
// fills a form for each of them, in this order.
const std::vector<int>& ReportRecords(const Program& p);

}  // namespace vora
