// Search and replace on the data entry screen: the query dialogs, finding
// the next matching record and the replace pass.
#pragma once

#include <cstddef>
#include <string>

#include "program/control.h"

namespace vora {

struct Program;

// Query modes besides a field number (1..FieldCount, which edits that
// field's parameter alone). Every mode ends by rebuilding the clause list.
constexpr int QueryClear = 0;        // empty every search parameter
constexpr int QueryDialogMode = -1;      // the Search dialog
constexpr int ReplaceDialog = -2;    // the Search/Replace dialog
constexpr int QueryBuildOnly = -3;   // only rebuild the clause list
void EditQuery(Program& p, int mode);

// Searches forward from SearchPos + 1 and shows the record found (the empty
// new record when none). Past the last record a search starts again from
// the first.
enum class SearchOutcome {
    Found,
    FoundFromTop,    // found after starting again from the first record
    NoMatch,         // no record matches
    NoFurtherMatch,  // none from where the search began to the last record
};
SearchOutcome FindNext(Program& p);

// The text of the box shown while searching: "Searching... " and the query
// description, cut to 72 characters with "..." when it fills them.
constexpr size_t SearchingTextMax = 72;
std::string SearchingMessage(const std::string& description);

// The replace pass: asks for replacements if none are pending, asks whether
// to confirm each record, and rewrites every matching record one by one.
Next RunReplace(Program& p);

// Data entry command keys.
void SetSearchCommand(Program& p);    // F3: search from the start, edit the current field's parameter
Next ClearSearchCommand(Program& p);  // Alt-F3
Next SearchCommand(Program& p);       // F4
Next ReplaceCommand(Program& p);      // Shift-F3

// Items 1 to 4 of the "Query/Report" menu ("Query input", "Clear query   ALT F3 ",
// "Replace data", "Find first/next   F4"). Returns the extended key code for
// the data entry loop to dispatch (0 for none). `stayOn` is the item the menu
// should stay open on, highlighted (0: close the menu).
int QueryMenuItem(Program& p, int item, int& stayOn);

}  // namespace vora
