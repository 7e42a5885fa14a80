// The order of a report's records on its sort field: numbers by their value
// first, then text byte by byte, so that "ABC" (worth 0) comes before "9"
// and "9" before "10"; a date field by its year, month and day.
//
// The permanent sort (Alt-F8) orders by the same rule (MustMoveBehind), at
// the same precision, so a report and the sorted datafile agree.
#pragma once

#include <string>
#include <vector>

namespace vora {

struct Program;

struct SortKey {
    double Number = 0;  // NumericValue of the text
    std::string Text;        // the field's text, upper-cased
};

// `text` upper-cased, with its NumericValue.
SortKey MakeSortKey(std::string text);

// Whether `a` stands before `b`: ascending, the smaller value first and, at
// equal values, the smaller text; descending the other way round. Equal keys
// are neither.
bool SortsBefore(const SortKey& a, const SortKey& b, bool ascending);

// Orders `records` by `texts` (texts[i] the sort field's text of records[i]);
// `date`: the texts are dates in the program's date format. Records with
// equal keys keep their order.
void SortRecordsByKeys(Program& p, std::vector<int>& records, std::vector<std::string> texts, bool ascending,
                       bool date);

}  // namespace vora
