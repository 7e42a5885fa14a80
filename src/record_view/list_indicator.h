// The list indicator on the status line of the record view: how the current
// field stands in the report definition (report_state.h).
#pragma once

#include <string>

namespace vora {

struct Program;
struct FieldTable;

inline const std::string SortUp = "Lst\x18";
inline const std::string SortDown = "Lst\x19";

// The list markers (the negative entries of ReportList) are dropped.
void DropMarkers(FieldTable& t);

// The list indicator of field f: "Lst" and an up arrow (character 24) or a
// down arrow (25) on the chosen sort field, "List" on a column, four blanks
// otherwise.
std::string ListIndicator(const Program& p, int f);

// The refresh the status line does when the cursor has moved to field f:
// the list markers are dropped, the chosen sort is copied into the active
// one when f is the chosen sort field, and f's list indicator is returned.
std::string RefreshReportIndicators(Program& p, int f);

}  // namespace vora
