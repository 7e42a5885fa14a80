/*
 * Turns a report definition into setup text and back, and copies one out of or into the open
 * datafile's state. Saving goes from CurrentReportSetup to ReportSetupText; loading goes from
 * ParseReportSetup to ApplyReportSetup, which does not compare field counts itself. Parsing takes
 * the lines strictly in the order they are written, so a change to one side needs the same change
 * on the other.
 */
#include "reports/report_setup_file.h"

#include <algorithm>
#include <charconv>

#include "program/program.h"
#include "search/query.h"
#include "search/search.h"

namespace vora {
namespace {

constexpr std::string_view LineEnd = "\r\n";

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Doubles each inner quote, so that a"b is written as "a""b" and Unquoted can restore it.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

// A quoted text: between the first and last double quote, pairs read as
// one. A line without a quote is taken up to its first comma.
std::string Unquoted(std::string_view line) {
    line = Trim(line);
    const size_t first = line.find('"');
    if (first == std::string_view::npos) return std::string(Trim(line.substr(0, line.find(','))));
    // With a single quote on the line, first and last coincide and everything after it is taken.
    const size_t last = line.rfind('"');
    std::string_view inner = last > first ? line.substr(first + 1, last - first - 1) : line.substr(first + 1);
    std::string out;
    for (size_t i = 0; i < inner.size(); ++i) {
        out += inner[i];
        if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
    }
    return out;
}

// Reads the lines of a text one by one.
struct LineReader {
    // Views into the text given to the constructor, which must outlive the reader and the lines it
    // hands out.
    std::vector<std::string_view> Lines;
    size_t Next = 0;

    explicit LineReader(std::string_view text) {
        // Ctrl-Z is the DOS end-of-file mark: it and whatever follows are dropped. Without one,
        // find gives npos and the whole text stays.
        text = text.substr(0, text.find('\x1A'));
        while (!text.empty()) {
            const size_t lf = text.find('\n');
            std::string_view line = text.substr(0, lf);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            Lines.push_back(line);
            text = lf == std::string_view::npos ? std::string_view{} : text.substr(lf + 1);
        }
    }
    bool Line(std::string_view& out) {
        if (Next >= Lines.size()) return false;
        out = Lines[Next++];
        return true;
    }
    // A line of `count` numbers separated by commas.
    bool Numbers(size_t count, std::vector<int>& out) {
        std::string_view line;
        if (!Line(line)) return false;
        out.clear();
        for (size_t i = 0; i < count; ++i) {
            const size_t comma = line.find(',');
            const std::string_view item = Trim(line.substr(0, comma));
            int value = 0;
            auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
            // The number must fill the whole item: "12x", "+5", an empty item or a value too large
            // for int fails the line.
            if (item.empty() || ec != std::errc{} || end != item.data() + item.size()) return false;
            out.push_back(value);
            // Only missing items are an error. Text after the last wanted number is ignored, so
            // "3,9" read for one number gives 3.
            if (i + 1 < count) {
                if (comma == std::string_view::npos) return false;
                line.remove_prefix(comma + 1);
            }
        }
        return true;
    }
    bool Number(int& out) {
        std::vector<int> v;
        if (!Numbers(1, v)) return false;
        out = v[0];
        return true;
    }
    // A count, then that many lines of one field number each (1 to fields).
    bool FieldList(int fields, std::vector<int>& out) {
        int count = 0;
        // Bounds the loop before any field is read. Repeated field numbers pass here, so the count
        // may exceed `fields`.
        if (!Number(count) || count < 0 || count > MaxFields) return false;
        out.clear();
        for (int i = 0; i < count; ++i) {
            int f = 0;
            if (!Number(f) || f < 1 || f > fields) return false;
            out.push_back(f);
        }
        return true;
    }
};

std::string Decimal(int n) { return std::to_string(n); }

}  // namespace

std::string ReportSetupText(const ReportSetup& setup) {
    std::string text;
    auto line = [&text](const std::string& s) {
        text += s;
        text += LineEnd;
    };
    line(Decimal(setup.FieldCount));
    line("0," + Decimal(setup.ClauseListSize));
    // A parameter missing from Params is still written, as "", because the reader expects exactly
    // FieldCount lines here.
    for (int f = 0; f < setup.FieldCount; ++f)
        line(Quoted(static_cast<size_t>(f) < setup.Params.size() ? setup.Params[static_cast<size_t>(f)] : ""));
    line(Decimal(static_cast<int>(setup.ReportList.size())));
    for (int f : setup.ReportList) line(Decimal(f));
    // The directions stand in the opposite order to the fields: active field 3 descending with
    // chosen field 5 ascending gives "3,5,1,0".
    line(Decimal(setup.ActiveSort.Field) + "," + Decimal(setup.ChosenSort.Field) + "," +
         (setup.ChosenSort.Ascending ? "1" : "0") + "," + (setup.ActiveSort.Ascending ? "1" : "0"));
    line(Decimal(static_cast<int>(setup.TotalList.size())));
    for (int f : setup.TotalList) line(Decimal(f));
    return text;
}

bool ParseReportSetup(std::string_view text, ReportSetup& setup, std::string& error) {
    LineReader in(text);
    ReportSetup s;
    std::vector<int> v;
    // Set up front for all the early returns below; cleared only on success. Parsing fills the
    // local `s`, so a failure leaves `setup` untouched.
    error = "not a report setup";
    if (!in.Number(s.FieldCount) || s.FieldCount < 0 || s.FieldCount > MaxFields) return false;
    if (!in.Numbers(2, v)) return false;
    s.ClauseListSize = v[1];
    for (int f = 1; f <= s.FieldCount; ++f) {
        std::string_view line;
        if (!in.Line(line)) return false;
        s.Params.push_back(Unquoted(line));
    }
    if (!in.FieldList(s.FieldCount, s.ReportList)) return false;
    if (!in.Numbers(4, v)) return false;
    // Unlike the field lists, the sort fields may be 0.
    for (int f : {v[0], v[1]})
        if (f < 0 || f > s.FieldCount) return false;
    s.ActiveSort = {v[0], v[3] != 0};
    s.ChosenSort = {v[1], v[2] != 0};
    if (!in.FieldList(s.FieldCount, s.TotalList)) return false;
    // A field is totalled once.
    std::vector<int> totals;
    // The first occurrence keeps its place: 5, 2, 5 becomes 5, 2. Repeated report columns are left
    // alone.
    for (int f : s.TotalList)
        if (std::find(totals.begin(), totals.end(), f) == totals.end()) totals.push_back(f);
    s.TotalList = totals;
    setup = std::move(s);
    error.clear();
    return true;
}

ReportSetup CurrentReportSetup(Program& p) {
    // Must come before Clauses.size() is read. That size is the room BuildClauseList reserves, not
    // the clauses in use: a lone parameter "A;B" gives 4 for two clauses.
    if (!p.Search.ClausesBuilt) BuildClauseList(p);
    SizeQuery(p);
    const FieldTable& t = p.Fields;
    ReportSetup s;
    s.FieldCount = t.FieldCount;
    s.ClauseListSize = static_cast<int>(p.Search.Clauses.size());
    // QueryParams is indexed by field number with entry 0 unused, while Params starts at field 1,
    // hence the shift by one here and in ApplyReportSetup.
    for (int f = 1; f <= t.FieldCount; ++f) s.Params.push_back(p.Search.QueryParams[static_cast<size_t>(f)]);
    for (int f : t.ReportList)
        if (f > 0) s.ReportList.push_back(f);
    s.ActiveSort = p.Report.ActiveSort;
    s.ChosenSort = p.Report.ChosenSort;
    s.TotalList = t.TotalList;
    return s;
}

void ApplyReportSetup(Program& p, const ReportSetup& setup) {
    SizeQuery(p);
    FieldTable& t = p.Fields;
    // Fields beyond the end of Params get an empty parameter, so nothing of the previous query
    // remains.
    for (int f = 1; f <= t.FieldCount; ++f)
        p.Search.QueryParams[static_cast<size_t>(f)] =
            static_cast<size_t>(f - 1) < setup.Params.size() ? setup.Params[static_cast<size_t>(f - 1)] : "";
    t.ReportList = setup.ReportList;
    t.TotalList = setup.TotalList;
    p.Report.ActiveSort = setup.ActiveSort;
    p.Report.ChosenSort = setup.ChosenSort;
    p.Report.LayoutChanged = true;
    // Comes last because the clause list is built from the parameters stored above.
    EditQuery(p, QueryBuildOnly);
}

}  // namespace vora
