/*
 * Works out a field's mark from the chosen sort and ReportList; a refresh also drops the list
 * markers and makes the chosen sort active.
 */
#include "record_view/list_indicator.h"

#include <algorithm>
#include <vector>

#include "program/program.h"

namespace vora {
namespace {

bool Contains(const std::vector<int>& list, int f) { return std::find(list.begin(), list.end(), f) != list.end(); }

}  // namespace

void DropMarkers(FieldTable& t) {
    t.ReportList.erase(std::remove_if(t.ReportList.begin(), t.ReportList.end(), [](int f) { return f <= 0; }),
                       t.ReportList.end());
}

std::string ListIndicator(const Program& p, int f) {
    const SortSetting& sort = p.Report.ChosenSort;
    // The sort is tested first, so a sort field shows its arrow rather than List; field 0 gets no
    // arrow.
    if (f != 0 && sort.Field == f) return sort.Ascending ? SortUp : SortDown;
    return Contains(p.Fields.ReportList, f) ? "List" : "    ";
}

std::string RefreshReportIndicators(Program& p, int f) {
    DropMarkers(p.Fields);
    ReportState& r = p.Report;
    if (f != 0 && r.ChosenSort.Field == f) r.ActiveSort = r.ChosenSort;
    return ListIndicator(p, f);
}

}  // namespace vora
