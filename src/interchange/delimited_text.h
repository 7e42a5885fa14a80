// Comma-delimited text: one record a line, values separated by commas and
// usually enclosed in double quotes. The import reads it and the export
// writes it.
//
// Reading a line: an item that begins with a double quote runs to its
// closing quote, the first later quote followed by a comma or the end of the
// line; a quote followed by anything else belongs to the value, except that
// two quotes in a row stand for one (so files quoted the common way read
// right). An item without a closing quote runs to the end of the line. An
// unquoted item is the text up to the next comma with every quote removed.
// Blanks are kept. A NUL byte reads as a blank, since stored NULs mark
// deleted records.
//
// Reading lines: LF or CR LF ends a line, every other CR is dropped, a last
// line without a line end counts, empty lines carry no record, and a DOS end
// byte at the very end of the file is not a line. A quoted value that holds a
// line break (as spreadsheets write it) continues on the next lines, the line
// break read as one blank, as long as its closing quote comes within
// kMaxJoinedLines lines; otherwise the line ends the value, so that a stray
// quote never swallows the rest of the file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interchange/import_state.h"

namespace vora {

constexpr int kMaxJoinedLines = 256;

// The note that tells what was changed; empty when nothing was.
std::string ImportChangesNote(const ImportChanges& c);

// Splits a line (no line end) into its items, one after another.
class DelimitedItems {
public:
    explicit DelimitedItems(std::string_view line) : line_(line) {}
    // The next item's value; false once every item was read. A line has at
    // least one item; a trailing comma gives one more, empty.
    bool Next(std::string& value);
    bool lastQuoted() const { return quoted_; }
    // True when the last item was quoted and its closing quote never came.
    bool lastUnclosed() const { return unclosed_; }

private:
    std::string_view line_;
    size_t pos_ = 0;
    bool done_ = false;
    bool quoted_ = false;
    bool unclosed_ = false;
};

// Every item of `line`, and whether any of them was quoted.
std::vector<std::string> SplitDelimitedLine(std::string_view line, bool* anyQuoted = nullptr);

// The values of fields 1..fieldCount from `line`: item k placed in field k,
// left-aligned, cut or padded to widths[k] (index 0 unused). `changes`, when
// given, counts the values cut and a line whose extra items held text.
std::vector<std::string> ParseDelimitedLine(std::string_view line, int fieldCount, const std::vector<int>& widths,
                                            ImportChanges* changes = nullptr);

// The next line of delimited text from `pos` on, without its line end;
// false at the end. `joined` counts the line breaks read inside quotes.
bool NextDelimitedLine(std::string_view text, size_t& pos, std::string& line, int* joined = nullptr);

// Text from another program as code page 437 (UTF-8 or a byte-order mark
// converted, see platform::DecodeForeignText); `changes` gets the count of
// characters that became "?".
std::string DelimitedTextFromFile(std::string_view bytes, ImportChanges& changes);
// The same in the buffer it is given, so that a large file is held once.
std::string DelimitedTextFromFile(std::string&& bytes, ImportChanges& changes);

// The export line of `values`: each without its trailing blanks, every
// double quote made an apostrophe, quoted, joined by commas, ended by CR LF.
void AppendExportLine(std::string& out, const std::vector<std::string_view>& values);
std::string ExportLine(const std::vector<std::string_view>& values);

}  // namespace vora
