// A small datafile layout, query parameters and a record from the input:
// building the clause list and testing the record must never crash, the
// list must stay within its bound and in column order, and a plain prefix
// of a field's own value must find the record. The shortcuts of the record
// test must answer as the general clause tests do.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "platform/headless_console.h"
#include "program/program.h"
#include "search/query.h"

namespace {

bool IsPlain(char c) {
    return c != ';' && c != '?' && c != '!' && c != '\\' && c != '>' && c != '<' && c != '#' && c != '@' &&
           c != '~' && c != '|' && c != '=' && c != ' ';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kForms[] = {"MM/DD/YYYY", "DD.MM.YY", "YYYY-MM-DD", "MM/DD/YY"};
    vora::fuzz::FuzzInput in(data, size);
    vora::platform::HeadlessConsole console({}, nullptr, nullptr, false);
    vora::Program p(console);
    p.Settings.DateForm = kForms[in.Byte() % 4];

    vora::FieldTable& t = p.Fields;
    const int n = in.Int(1, 6);
    t.Resize(n);
    t.FieldCount = n;
    t.Header.Text = "F";
    t.RecordLength = 0;
    for (vora::FieldDef& f : t.Fields()) {
        f.Name = "F";
        f.Width = in.Int(0, 24);
        t.RecordLength += f.Width;
        if (in.Byte() < 40) f.Calculation = std::string("DATE\0", 5);
    }
    vora::SizeQuery(p);
    for (int i = 1; i <= n; ++i) p.Search.QueryParams[i] = in.String(30);
    std::string record(in.String(static_cast<size_t>(t.RecordLength) + 8));
    if (in.Bool()) record.resize(static_cast<size_t>(t.RecordLength), ' ');

    vora::BuildClauseList(p);
    const vora::SearchState& s = p.Search;
    size_t bound = 2;
    for (int i = 1; i <= n; ++i) {
        const std::string& q = s.QueryParams[i];
        if (!q.empty())
            bound += static_cast<size_t>(std::count(q.begin(), q.end(), ';') + std::count(q.begin(), q.end(), '?')) + 1;
    }
    if (s.ClauseCount < 1 || static_cast<size_t>(s.ClauseCount) > bound || s.Clauses.size() != bound) std::abort();
    for (int k = 1; k < s.ClauseCount; ++k)
        if (s.Clauses[k].Start < s.Clauses[k - 1].Start) std::abort();
    const bool match = vora::MatchRecord(p, record);
    if (vora::MatchRecord(p, record) != match) std::abort();
    FUZZ_CHECK(vora::MatchRecordByGeneralTests(p, record) == match);

    // A plain prefix of one text field's value finds the record.
    const int f = in.Int(1, n);
    if (t.At(f).Calculation.empty() && static_cast<int>(record.size()) == t.RecordLength) {
        int start = 0;
        for (int i = 1; i < f; ++i) start += t.At(i).Width;
        std::string prefix = record.substr(static_cast<size_t>(start), static_cast<size_t>(t.At(f).Width));
        size_t plain = 0;
        while (plain < prefix.size() && IsPlain(prefix[plain])) ++plain;
        prefix.resize(plain);
        if (!prefix.empty()) {
            for (int i = 1; i <= n; ++i) p.Search.QueryParams[i].clear();
            p.Search.QueryParams[f] = in.Bool() ? "!" + prefix : prefix;
            vora::BuildClauseList(p);
            if (!vora::MatchRecord(p, record)) std::abort();
            FUZZ_CHECK(vora::MatchRecordByGeneralTests(p, record));
        }
    }
    return 0;
}
