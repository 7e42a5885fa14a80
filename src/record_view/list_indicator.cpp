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
    const SortSetting& sort = p.report.ChosenSort;
    if (f != 0 && sort.field == f) return sort.ascending ? kSortUp : kSortDown;
    return Contains(p.fields.ReportList, f) ? "List" : "    ";
}

std::string RefreshReportIndicators(Program& p, int f) {
    DropMarkers(p.fields);
    ReportState& r = p.report;
    if (f != 0 && r.ChosenSort.field == f) r.ActiveSort = r.ChosenSort;
    return ListIndicator(p, f);
}

}  // namespace vora
