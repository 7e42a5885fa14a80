/*
 * Turns records into report text, for the window as well as for printed pages. LayColumns finds
 * where each field lies in the record string, and the heading and record lines built from those
 * columns advance by column width plus separator, so the positions from LineBreaks fit both.
 * AddToTotals keeps running sums in ReportTotals, in the order of TotalColumns. BuildSummaryLines
 * turns them into text, so HeadingLine, RecOrder and the sums must be filled before it runs.
 */
#include "reports/report_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "calc/number_text.h"
#include "datafile/field_table.h"
#include "platform/byte_moves.h"
#include "program/settings.h"

namespace vora {
namespace {

const char EditedMark[] = " (Edited Report)    ";

// Only lengthens: text already as long as the width comes back uncut.
std::string Padded(std::string text, size_t width, bool right = false) {
    if (text.size() >= width) return text;
    if (right) return std::string(width - text.size(), ' ') + text;
    text.resize(width, ' ');
    return text;
}

// 100 x part / whole written with at most 4 significant digits.
std::string Percentage(int part, int whole) {
    if (whole <= 0) return " 0";
    char buf[48];
    // 1 record of 3 gives 33.33. The factor 100.0 comes first, so the division is done in floating
    // point.
    std::snprintf(buf, sizeof buf, "%.4g", 100.0 * part / whole);
    return NumberToText(std::strtold(buf, nullptr));
}

}  // namespace

std::string ReportSeparator(const Settings& s) { return s.FieldSeparator.empty() ? " " : s.FieldSeparator; }

std::vector<ReportColumn> LayColumns(const FieldTable& t, const std::vector<int>& fields) {
    // Indexed by field number from 1, and the loop writes one entry past the last field, hence the
    // two extra. Widths 10, 5 and 8 give starts 0, 10 and 15.
    std::vector<int> start(static_cast<size_t>(std::max(t.FieldCount, 0)) + 2, 0);
    for (int f = 1; f <= t.FieldCount; ++f)
        start[static_cast<size_t>(f) + 1] = start[static_cast<size_t>(f)] + std::max(t.At(f).Width, 0);
    std::vector<ReportColumn> columns;
    // Columns keep the order of the list, not of the record; numbers outside 1 to FieldCount are
    // passed over.
    for (int f : fields)
        if (f >= 1 && f <= t.FieldCount)
            columns.push_back({f, start[static_cast<size_t>(f)], std::max(t.At(f).Width, 0)});
    return columns;
}

size_t ReportLineWidth(const ProducedReport& r) {
    size_t width = 0;
    for (const ReportColumn& c : r.Columns) width += static_cast<size_t>(c.Width) + r.Separator.size();
    return width;
}

void AppendReportLine(std::string& line, const ProducedReport& r, std::string_view record) {
    // The line made of blanks at its full width first, so that a value
    // shorter than its column needs no padding of its own.
    size_t o = line.size();
    line.resize(o + ReportLineWidth(r), ' ');
    // Taken after the resize, which may move the string's buffer.
    char* out = line.data();
    for (const ReportColumn& c : r.Columns) {
        const size_t at = static_cast<size_t>(c.Start), width = static_cast<size_t>(c.Width);
        // The test guards substr, which throws for a start beyond the end; a column the record
        // holds in part is clipped to what is there.
        const std::string_view text = at < record.size() ? record.substr(at, width) : std::string_view{};
        if (!text.empty()) std::memcpy(out + o, text.data(), text.size());
        o += width;
        std::memcpy(out + o, r.Separator.data(), r.Separator.size());
        o += r.Separator.size();
    }
}

std::string ReportLine(const ProducedReport& r, std::string_view record) {
    std::string line;
    line.reserve(ReportLineWidth(r));
    AppendReportLine(line, r, record);
    return line;
}

std::string ColumnHeaderLine(const FieldTable& t, const ProducedReport& r) {
    std::string line;
    for (const ReportColumn& c : r.Columns) {
        std::string name = t.At(c.Field).Name.substr(0, static_cast<size_t>(c.Width));
        line += Padded(name, static_cast<size_t>(c.Width)) + r.Separator;
    }
    return line;
}

void AddToTotals(ProducedReport& r, std::string_view record, int sign) {
    // Sums already present are kept, so calls accumulate; only added entries start at zero.
    r.ReportTotals.resize(r.TotalColumns.size(), 0.0);
    for (size_t i = 0; i < r.TotalColumns.size(); ++i) {
        const ReportColumn& c = r.TotalColumns[i];
        const size_t at = static_cast<size_t>(c.Start);
        const std::string_view text = at < record.size() ? record.substr(at, static_cast<size_t>(c.Width)) : std::string_view{};
        r.ReportTotals[i] += sign * TotalValue(text);
    }
}

double TotalValue(std::string_view text) {
    // As NumericValue reads a number of at most 19 digits and no exponent:
    // the digits as a whole number, divided by the power of ten of the
    // decimals once, in long double.
    static constexpr auto Powers = [] {
        // Entries 0 to 19 cover the up to 19 decimals that reach the division below.
        std::array<long double, 20> t{};
        t[0] = 1;
        for (size_t k = 1; k < t.size(); ++k) t[k] = t[k - 1] * 10;
        return t;
    }();
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && *p == ' ') ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // 19 digits fit, as 9999999999999999999 is below 2^64. With more, the value wraps harmlessly,
    // because the digit count then sends the text to NumericValue.
    uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    auto take = [&] {
        int count = 0;
        // Characters below '0' become huge when made unsigned, so the one comparison rejects both
        // sides of the digit range.
        for (unsigned d; p < end && (d = static_cast<unsigned char>(*p) - '0') <= 9; ++p, ++count)
            mantissa = mantissa * 10 + d;
        return count;
    };
    digits = take();
    if (p < end && *p == '.') {
        ++p;
        decimals = take();
        digits += decimals;
    }
    // What NumericValue passes over or reads on is left to it.
    if (digits > 19 || (p < end && (*p == ',' || *p == '$' || *p == 'E' || *p == 'e')))
        return static_cast<double>(NumericValue(text));
    // Empty or blank text and a sign standing alone count as zero.
    if (digits == 0) return 0;
    long double v = static_cast<long double>(mantissa);
    // "-12.50" arrives here as mantissa 1250 with 2 decimals: 1250 / 100 is 12.5, negated on
    // return.
    if (decimals > 0) v /= Powers[static_cast<size_t>(decimals)];
    return static_cast<double>(negative ? -v : v);
}

std::string TotalText(double value) {
    if (!std::isfinite(value)) return "Error";
    char buf[512];
    // The largest double needs 309 digits before the point, so the buffer holds any finite value.
    const int n = std::snprintf(buf, sizeof buf, "%.2f", value);
    if (n < 0 || static_cast<size_t>(n) >= sizeof buf) return "Error";
    // A value of -0.001 is written "-0.00" and read back as minus zero; adding zero makes it plain
    // zero.
    const long double rounded = std::strtold(buf, nullptr) + 0.0L;  // no "-0"
    if (!std::isfinite(rounded)) return "Error";
    return NumberToText(rounded);
}

void BuildSummaryLines(ProducedReport& r, const FieldTable& t) {
    const int total = static_cast<int>(r.RecOrder.size());
    r.Summary = NumberToText(total) + " /" + NumberToText(r.DatafileRecords) + " Records. (" +
                Percentage(total, r.DatafileRecords) + " %)";
    if (r.Edited) r.Summary += EditedMark;
    r.FldLine = "Fld: ";
    r.TotLine = "Tot: ";
    r.AvgLine = "Avg: ";
    // Goes through the fields in datafile order, whatever the order of TotalColumns; the index
    // found there picks the matching sum, and a field listed twice appears once.
    for (int f = 1; f <= t.FieldCount; ++f) {
        const auto at = std::find_if(r.TotalColumns.begin(), r.TotalColumns.end(),
                                     [f](const ReportColumn& c) { return c.Field == f; });
        if (at == r.TotalColumns.end()) continue;
        const size_t i = static_cast<size_t>(at - r.TotalColumns.begin());
        const double sum = i < r.ReportTotals.size() ? r.ReportTotals[i] : 0.0;
        const std::string name = t.At(f).Name;
        const std::string totalText = TotalText(sum);
        const std::string averageText = total > 0 ? TotalText(sum / total) : "Error";
        // One width for all three texts keeps name, total and average under each other: lengths 5,
        // 8 and 6 give 8 in each line.
        const size_t width = std::max({name.size(), totalText.size(), averageText.size()});
        const std::string after = " " + r.Separator;
        r.FldLine += Padded(name, width) + after;
        r.TotLine += Padded(totalText, width, true) + after;
        r.AvgLine += Padded(averageText, width, true) + after;
    }
    // Lines longer than the heading stay as they are.
    const size_t length = r.HeadingLine.size();
    for (std::string* line : {&r.Summary, &r.FldLine, &r.TotLine, &r.AvgLine}) *line = Padded(*line, length);
}

std::vector<size_t> LineBreaks(const ProducedReport& r, int width) {
    std::vector<size_t> breaks;
    const size_t w = static_cast<size_t>(std::max(width, 1));
    size_t lineStart = 0, start = 0;
    for (const ReportColumn& c : r.Columns) {
        const size_t end = start + static_cast<size_t>(c.Width) + r.Separator.size();
        // Three columns of 10 with a one-character separator end at 11, 22 and 33. A page width of
        // 33 breaks at 22, a width of 34 does not. The first test keeps a too wide column from
        // leaving an empty physical line before it.
        if (start > lineStart && end - lineStart >= w) {
            breaks.push_back(start);
            lineStart = start;
        }
        start = end;
    }
    return breaks;
}

void AppendPrintedLine(std::string& out, std::string_view line, const std::vector<size_t>& breaks,
                       std::string_view margin) {
    size_t from = 0;
    for (size_t i = 0; i <= breaks.size(); ++i) {
        // A line shorter than a break yields empty pieces instead of a substr start beyond its
        // end.
        const size_t to = i < breaks.size() ? std::min(breaks[i], line.size()) : line.size();
        std::string_view piece = line.substr(from, to - from);
        // For an all-blank piece the search gives npos, and npos + 1 wraps to 0, which leaves the
        // piece empty.
        if (i == breaks.size()) piece = piece.substr(0, piece.find_last_not_of(' ') + 1);
        out += margin;
        out += piece;
        out += "\r\n";
        from = to;
    }
}

PrintedReportLine::PrintedReportLine(const ProducedReport& r, const std::vector<size_t>& breaks, std::string margin)
    : Columns_(r.Columns), Separator_(r.Separator), Margin_(std::move(margin)) {
    // A break stands at a column's start: the columns before it make the line.
    size_t start = 0;
    for (size_t k = 0; k < Columns_.size(); ++k) {
        const ReportColumn& c = Columns_[k];
        while (LineEnds_.size() < breaks.size() && breaks[LineEnds_.size()] <= start) LineEnds_.push_back(k);
        // Measured in the record, whereas `start` counts positions in the report line.
        Reach_ = std::max(Reach_, static_cast<size_t>(c.Start) + static_cast<size_t>(c.Width));
        start += static_cast<size_t>(c.Width) + Separator_.size();
    }
    while (LineEnds_.size() <= breaks.size()) LineEnds_.push_back(Columns_.size());
    // The 2 is for CR LF. A 33-character line in two pieces with a margin of 5 takes at most 33 +
    // 2 x 7 = 47 bytes.
    Bytes_ = start + LineEnds_.size() * (Margin_.size() + 2);
}

void PrintedReportLine::Append(std::string& out, std::string_view record) const {
    // Blanks at the most the lines can take first: a column the record
    // holds only part of needs no padding of its own, and what the last
    // line's trailing blanks leave over is cut off at the end.
    size_t o = out.size();
    out.resize(o + Bytes_, ' ');
    // The layout in locals: a store through `d` could be a store to any member.
    char* const d = out.data();
    const ReportColumn* const columns = Columns_.data();
    const size_t* const lineEnds = LineEnds_.data();
    const size_t lines = LineEnds_.size(), separator = Separator_.size(), margin = Margin_.size();
    const char* const separatorText = Separator_.data();
    const char* const marginText = Margin_.data();
    const char* const from = record.data();
    // Decided once per record, so that full-length records skip the bounds test at each column.
    const bool whole = record.size() >= Reach_;
    size_t k = 0;
    for (size_t line = 0; line < lines; ++line) {
        if (margin > 0) std::memcpy(d + o, marginText, margin);
        o += margin;
        const size_t textStart = o;
        // `k` is not reset between physical lines: each goes on at the column where the one before
        // it stopped.
        for (const size_t end = lineEnds[line]; k < end; ++k) {
            const size_t at = static_cast<size_t>(columns[k].Start), width = static_cast<size_t>(columns[k].Width);
            if (whole) platform::CopyShort(d + o, from + at, width);
            else if (at < record.size()) std::memcpy(d + o, from + at, std::min(width, record.size() - at));
            o += width;
            if (separator == 1) d[o] = *separatorText;
            else std::memcpy(d + o, separatorText, separator);
            o += separator;
        }
        if (line + 1 == lines) {
            // Blanks are dropped eight at a time and then singly, and textStart stops both loops
            // at the margin. CR LF then overwrites the first blank dropped.
            constexpr uint64_t Blanks = 0x2020202020202020ULL;
            uint64_t word;
            while (o - textStart >= 8 && (std::memcpy(&word, d + o - 8, 8), word == Blanks)) o -= 8;
            while (o > textStart && d[o - 1] == ' ') --o;
        }
        d[o++] = '\r';
        d[o++] = '\n';
    }
    out.resize(o);
}

}  // namespace vora
