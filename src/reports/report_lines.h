// The text of a produced report: its columns, the report line of a record,
// the column header line, the summary and totals lines, and where a printed
// line is broken. The report itself is held in ProducedReport
// (report_state.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "program/report_state.h"

namespace vora {

struct FieldTable;
struct Settings;

// The FIELDSEPERATOR setting, one blank when it is empty.
std::string ReportSeparator(const Settings& s);

// Where each of `fields` lies in the record string.
std::vector<ReportColumn> LayColumns(const FieldTable& t, const std::vector<int>& fields);

// Length of a report line: every column's width and separator.
size_t ReportLineWidth(const ProducedReport& r);

// Each column's text from `record` at its full width (blanks where the
// record is short), followed by the separator.
std::string ReportLine(const ProducedReport& r, std::string_view record);
void AppendReportLine(std::string& line, const ProducedReport& r, std::string_view record);

// Each column's field name cut or padded to its width, followed by the
// separator: exactly as long as a report line.
std::string ColumnHeaderLine(const FieldTable& t, const ProducedReport& r);

// Adds (sign 1) or takes away (sign -1) the NumericValue of each total field
// of `record` to or from ReportTotals.
void AddToTotals(ProducedReport& r, std::string_view record, int sign);

// The NumericValue of a total field's text as a double. The common form
// (blanks, a sign, digits with a point) is read here; any other, by
// NumericValue.
double TotalValue(std::string_view text);

// The number-to-text form of a value rounded to 2 decimals; "Error" when it
// cannot be written.
std::string TotalText(double value);

// Summary, "Fld: ", "Tot: " and "Avg: " lines from RecOrder and
// ReportTotals, each at least as long as the column header line. An edited
// report says so at the end of its summary text.
void BuildSummaryLines(ProducedReport& r, const FieldTable& t);

// Where a report line is broken into physical lines for a page `width`
// characters wide: 0-based positions in the line, each the start of a column.
// A column goes onto the next physical line when it would bring the physical
// line it is on (from that line's start to the end of the column's
// separator) to `width` or more; a column is never cut, and a column wider
// than the page stands on a physical line of its own.
std::vector<size_t> LineBreaks(const ProducedReport& r, int width);

// `line` as printed: cut at `breaks` (LineBreaks) into physical lines, each
// after `margin` and ended CR LF, the last without its trailing blanks.
void AppendPrintedLine(std::string& out, std::string_view line, const std::vector<size_t>& breaks,
                       std::string_view margin);

// The printed form of a record's report line, laid out once for a report:
// Append gives what AppendPrintedLine gives for the ReportLine of `record`,
// written straight from the record.
class PrintedReportLine {
public:
    PrintedReportLine(const ProducedReport& r, const std::vector<size_t>& breaks, std::string margin);
    void Append(std::string& out, std::string_view record) const;

private:
    std::vector<ReportColumn> Columns_;
    std::vector<size_t> LineEnds_;  // [k]: the column after physical line k's last
    std::string Separator_;
    std::string Margin_;
    size_t Reach_ = 0;  // a record this long holds every column whole
    size_t Bytes_ = 0;  // the most one record's lines take
};

}  // namespace vora
