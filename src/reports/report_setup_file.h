// The ReportSetup file NAME.RPT: a report definition saved with the search
// parameters. Lines end in CR LF; numbers are plain decimal, texts are in
// double quotes:
//   1. the datafile's field count
//   2. 0 (reserved), the size of the search clause list
//   3. one line per field, in field order: its search parameter, quoted
//   4. the number of report columns
//   5. one line per column: its field number
//   6. active sort field, chosen sort field, chosen direction, active
//      direction (1 ascending, 0 descending)
//   7. the number of total fields
//   8. one line per total field: its field number
//
// A double quote inside a parameter is written twice; reading takes the text
// between a line's first and last double quote with every pair read as one,
// so files written without any double quote inside read as they always did.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "program/report_state.h"

namespace vora {

struct Program;

struct ReportSetup {
    int FieldCount = 0;
    int ClauseListSize = 0;             // read and written, never used: the list is rebuilt
    std::vector<std::string> Params;    // [0] for field 1
    std::vector<int> ReportList;        // field numbers, no markers
    SortSetting ActiveSort, ChosenSort;
    std::vector<int> TotalList;
};

std::string ReportSetupText(const ReportSetup& setup);

// Reads a ReportSetup text (LF alone also ends a line). False, with `error`,
// when it does not hold the lines above or names a field outside 1 to its
// field count; `setup` is unchanged then.
bool ParseReportSetup(std::string_view text, ReportSetup& setup, std::string& error);

// The open datafile's definition and query (the clause list built first if
// it was not), and applying a setup to it (the clause list rebuilt; the
// layout counts as changed). Apply only a setup whose field count matches.
ReportSetup CurrentReportSetup(Program& p);
void ApplyReportSetup(Program& p, const ReportSetup& setup);

}  // namespace vora
