// Defining a report on the data entry screen: the list, sort and total keys,
// their status indicators, "Define report", "Save setup", "Load setup" and
// the print settings window. The state is described in report_state.h, the
// setup file in report_setup_file.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "program/control.h"
#include "ui/menus.h"

namespace vora {

struct Program;

// The field numbers of the report's columns (the markers left out); every
// field when the list is empty.
std::vector<int> ReportColumns(const Program& p);

// Data entry keys. Each redraws rows 23 and 24 and leaves the cursor where it was.
Next SetListSortKey(Program& p);     // F6 "Set List/Sort": not listed, listed, ascending, descending
Next UseDefaultListKey(Program& p);  // Shift-F6 "Use default list"
Next ClearListTotalKey(Program& p);  // Alt-F6 "Clr List/Total"
Next SetTotalKey(Program& p);        // Ctrl-F6 "Set total"

// "Query/Report" menu items.
Next DefineReportCommand(Program& p);  // "Define report": "Fields", "Sort", "Total"
Next DefineReport(Program& p, MenuPlace place);  // the same, its menu standing at `place`
Next SaveSetupCommand(Program& p);     // "Save setup": asks "Save as:" and writes NAME.RPT
Next LoadSetupCommand(Program& p);     // "Load setup": picks a NAME.RPT and reads it

// The "Print" window of the report menu: "Print" (which calls `print`),
// "Header", "Footer", "Length : ", "Width  : ", "Margin : ", "Setprint" and
// "Doublespace"; shown again after each item until Esc. Says how its menu
// was left, for the menu bar it may hang from.
MenuOutcome PrintSettingsMenu(Program& p, const std::function<void(Program&)>& print,
                              MenuPlace place = MenuPlace::Alone);

}  // namespace vora
