// The search query of the open datafile: the parameters typed per field, the
// clause list built from them, where the last search stopped and the state
// of a replace pass.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vora {

// Clause kinds: a base comparison, + 4 for a numeric one, + 10 for a date.
namespace clause {
constexpr int Equal = 0, Greater = 1, Less = 2, Differ = 3;
constexpr int Numeric = 4, Contains = 8, Date = 10, DateEqual = 14;
}  // namespace clause

struct SearchClause {
    std::string Text;  // upper-cased unless exact; for dates the decimal day number
    int Start = 1;     // 1-based column in the record string
    int Length = 0;    // record characters compared
    bool Exact = false;
    int Kind = clause::Equal;

    // Worked out once when the list is built, so the record test converts
    // only the record: VAL of the text, and the day number of a date clause.
    long double Number = 0;
    int32_t Day = 0;
};

enum class ReplaceMode { None, Pending, ConfirmEach, ReplaceAll };

struct SearchState {
    std::vector<std::string> QueryParams;    // index 1..FieldCount; empty = no condition
    std::vector<std::string> ReplaceParams;  // index 1..FieldCount; empty = not changed

    // Sized to the upper bound of the query; only the first ClauseCount take part.
    std::vector<SearchClause> Clauses;
    int ClauseCount = 0;
    bool ClausesBuilt = false;
    // Worked out with the list: a record whose byte at ScreenColumn (from 0)
    // is not one of ScreenBytes, or that ends before it, fails the query
    // whatever its other bytes. -1: the query has no such byte.
    int ScreenColumn = -1;
    std::array<bool, 256> ScreenBytes{};
    bool EveryRecordPasses = false;  // the list holds only clauses of no length
    std::string QueryDescription;

    int SearchPos = 0;    // record where the last search stopped (0 = from the start)
    int FoundRecord = 0;  // record shown after the last search
    ReplaceMode ReplaceState = ReplaceMode::None;

    bool ListRunning = false;  // list production searches without the "Searching... " box
};

}  // namespace vora
