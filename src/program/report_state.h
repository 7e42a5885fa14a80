// The report definition of the open datafile, beside the field lists that
// the FieldTable keeps (ReportList, DefaultList, TotalList):
//
//  - ReportList: the columns in order. A field taken out with F6 stays in its
//    place as the marker (field - ListMarkerOffset), a negative number, so
//    that F6 again puts it back there; markers are dropped when the status
//    indicators are next refreshed (RefreshReportIndicators). Code that reads
//    the columns takes the positive entries; an empty list means every field.
//  - DefaultList: the "@" fields of the ScreenFile (every field without one).
//  - TotalList: the fields totalled and averaged, each at most once.
//
// The sort has two copies: the chosen one (F6, "Define report") and the
// active one that report production and sorting use. Producing a report and
// sorting copy the chosen field into the active one; refreshing the status
// line on the chosen sort field copies field and direction.
#pragma once

#include <string>
#include <vector>

namespace vora {

constexpr int ListMarkerOffset = 251;  // marker of field f: f - 251
constexpr int ReportTextWidth = 78;    // header and footer text

struct SortSetting {
    int Field = 0;  // 0: unsorted
    bool Ascending = true;
};

// The page layout of printed reports: it lasts the whole run, is not reset
// by opening a datafile and is not saved in a ReportSetup.
struct PageLayout {
    int PageLength = 60;  // lines; below 1 at printing time means 60
    int LineWidth = 80;
    int LeftMargin = 0;
    bool DoubleSpacing = false;
    std::string HeaderText = std::string(ReportTextWidth, ' ');  // set to QueryDescription by each report
    std::string FooterText = std::string(ReportTextWidth, ' ');
};

// One column of a produced report: where its field lies in the record
// string and how wide it is.
struct ReportColumn {
    int Field = 0;
    int Start = 0;  // 0-based offset in the record string
    int Width = 0;
};

// The last report produced for the open datafile: what Shift-F4 collected,
// what Alt-F4 shows again, and where the report window stood.
struct ProducedReport {
    bool Made = false;                // collected since the datafile was opened, with a record at least
    std::vector<int> RecOrder;        // record numbers in report order; RecordTotal is its size
    std::vector<ReportColumn> TotalColumns;  // TotalList as collected: ReportTotals[i] is the sum of TotalColumns[i]
    std::vector<double> ReportTotals;
    std::vector<ReportColumn> Columns;
    std::string Separator = " ";      // after every column
    std::string HeadingLine;          // the column header line, as long as a report line
    std::string Summary, FldLine, TotLine, AvgLine;
    std::string Query;                // the QueryDescription it was made with
    int DatafileRecords = 0;          // records in the datafile when it was made
    // The window: 0-based positions in RecOrder, the 1-based character of
    // the lines shown at screen column 1, and whether Del has dropped a line.
    int FirstShown = 0;
    int Selected = 0;
    int FirstColumn = 1;
    bool Edited = false;
};

struct ReportState {
    // Per datafile: reset with ResetReportDefinition when one is opened.
    SortSetting ChosenSort;
    SortSetting ActiveSort;
    // Set by every change of the lists or the sort; the next report must
    // search again. Report production clears it.
    bool LayoutChanged = true;

    PageLayout Page;
    ProducedReport Last;  // per datafile
};

// The per-datafile part back to its start (no sort, layout changed, no
// report made); the page layout stays.
inline void ResetReportDefinition(ReportState& r) {
    r.ChosenSort = SortSetting{};
    r.ActiveSort = SortSetting{};
    r.LayoutChanged = true;
    r.Last = ProducedReport{};
}

}  // namespace vora
