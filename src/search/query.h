// Building the clause list of the search query from the parameters typed
// per field, and the record test over that list.
#pragma once

#include <string>
#include <string_view>

namespace vora {

struct Program;
struct SearchState;

// Gives the query and replacement arrays one entry per field of the open
// datafile (index 1..FieldCount), keeping what is there.
void SizeQuery(Program& p);

// Cuts every non-empty parameter into clauses, sorts them by start column and
// sets QueryDescription. A query without clauses gets the one clause that
// every record passes.
void BuildClauseList(Program& p);

// Whether `record` (the fields joined at their widths) passes the clause list.
// Allocates nothing except for date clauses, whose slices are converted to
// day numbers.
bool MatchRecord(Program& p, std::string_view record);
// The same answer through the general clause tests alone, without the
// shortcuts MatchRecord takes for plain text clauses: what those are
// checked against.
bool MatchRecordByGeneralTests(Program& p, std::string_view record);

}  // namespace vora
