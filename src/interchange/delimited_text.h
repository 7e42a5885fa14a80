// Comma-delimited text: one record a line, values separated by commas and
// usually enclosed in double quotes. The import reads it and the export
// writes it.
//
// Reading a line: an item that begins with a double quote runs to its
// closing quote, the first later quote followed by a comma or the end of the
// line; a quote followed by anything else belongs to the value. Two quotes
// in a row inside the item stand for one quote and never close it, whatever
// follows (so files quoted the common way read right). An item without a
// closing quote runs to the end of the line. An unquoted item is the text up
// to the next comma with every quote removed.
// Blanks are kept. A NUL byte reads as a blank, since stored NULs mark
// deleted records.
//
// Reading lines: LF or CR LF ends a line, every other CR is dropped, a last
// line without a line end counts, empty lines carry no record, and a DOS end
// byte at the very end of the file is not a line, nor is a UTF-8 byte-order
// mark at its start. A quoted value that holds a line break (as spreadsheets
// write it) continues on the next lines, the line break read as one blank,
// only where the lines joined make a whole record: the quote closes within
// MaxJoinedLines line breaks and the joined line has as many items as the
// first line of the file. Otherwise the item runs to the end of its line and
// the line is one record, so that a stray quote never merges two records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_encoding.h"
#include "program/import_state.h"

namespace vora {

constexpr int MaxJoinedLines = 16;
constexpr size_t MaxLineBytes = 64 * 1024;  // the longest line an import reads

// The note that tells what was changed; empty when nothing was.
std::string ImportChangesNote(const ImportChanges& c);

// Splits a line (no line end) into its items, one after another.
class DelimitedItems {
public:
    explicit DelimitedItems(std::string_view line)
        : Line_(line), HasNul_(line.find('\0') != std::string_view::npos) {}
    // The next item's value; false once every item was read. A line has at
    // least one item; a trailing comma gives one more, empty.
    bool Next(std::string& value);
    // The same value as a view: of the line itself where the value is a piece
    // of it, else of `scratch`.
    bool Next(std::string_view& value, std::string& scratch);
    bool lastQuoted() const { return Quoted_; }
    // True when the last item was quoted and its closing quote never came.
    bool lastUnclosed() const { return Unclosed_; }

private:
    std::string_view Line_;
    bool HasNul_;  // whether values need NULs made blanks
    size_t Pos_ = 0;
    bool Done_ = false;
    bool Quoted_ = false;
    bool Unclosed_ = false;
};

// Every item of `line`, and whether any of them was quoted.
std::vector<std::string> SplitDelimitedLine(std::string_view line, bool* anyQuoted = nullptr);

// The values of fields 1..fieldCount from `line`: item k placed in field k,
// left-aligned, cut or padded to widths[k] (index 0 unused). `changes`, when
// given, counts the values cut and a line whose extra items held text.
std::vector<std::string> ParseDelimitedLine(std::string_view line, int fieldCount, const std::vector<int>& widths,
                                            ImportChanges* changes = nullptr);

// The same record appended to `out` as a datafile stores it: the values of
// fields 1..fieldCount one after another.
void AppendDelimitedRecord(std::string& out, std::string_view line, int fieldCount, const std::vector<int>& widths);

// The number of items of `line`.
int CountDelimitedItems(std::string_view line);

// Where delimited text comes from, a piece at a time.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes; 0 at the end. May throw platform::IoError.
    virtual size_t Read(char* buffer, size_t size) = 0;
};

class StringSource : public ByteSource {
public:
    explicit StringSource(std::string_view text) : Text_(text) {}
    size_t Read(char* buffer, size_t size) override;

private:
    std::string_view Text_;
};

// The record lines of delimited text read from a ByteSource, holding no
// more than a few lines at a time.
class DelimitedLines {
public:
    explicit DelimitedLines(ByteSource& source, size_t maxLineBytes = MaxLineBytes, size_t chunkBytes = 64 * 1024);
    // The next record line, without its line end; false at the end, or at a
    // line longer than the bound (then tooLong()).
    bool Next(std::string& line);
    bool tooLong() const { return TooLong_; }
    // The number of the physical line read last (the one too long, when it was).
    int physicalLines() const { return Physical_; }
    // Line breaks read inside quotes, as blanks.
    int joinedBreaks() const { return Joined_; }
    // Bytes of the lines handed out so far, line ends included.
    size_t consumed() const { return Consumed_; }
    // For text that starts after the first line of its file: the first
    // line's item count, and no byte-order mark to drop.
    void StartAfterFirstLine(int firstItems);

    // What the lines read so far say of their character set (the rule of
    // platform::DecodeForeignText, one line at a time).
    bool byteOrderMark() const { return ByteOrderMark_; }
    bool nonAscii() const { return NonAscii_; }
    bool invalidUtf8() const { return InvalidUtf8_; }

private:
    struct Physical {
        std::string Text;
        size_t Bytes = 0;  // as read, line end included
    };
    bool ReadPhysical(Physical& line);
    bool TakePhysical(Physical& line);
    bool Fill();

    ByteSource& Source_;
    size_t MaxLineBytes_;
    size_t ChunkBytes_;
    std::string Buffer_;
    size_t BufferPos_ = 0;
    bool SourceDone_ = false;
    std::deque<Physical> Pending_;  // read ahead while looking for a closing quote
    Physical Scratch_;
    bool AtStart_ = true;
    int FirstItems_ = -1;
    bool TooLong_ = false;
    int Physical_ = 0;
    int Joined_ = 0;
    size_t Consumed_ = 0;
    bool ByteOrderMark_ = false, NonAscii_ = false, InvalidUtf8_ = false;
};

// The next line of delimited text held in memory, from `pos` on; false at
// the end. `joined` counts the line breaks read inside quotes.
bool NextDelimitedLine(std::string_view text, size_t& pos, std::string& line, int* joined = nullptr);

// Text from another program as code page 437 (UTF-8 or a byte-order mark
// converted, see platform::DecodeForeignText); `changes` gets the count of
// characters that became "?".
std::string DelimitedTextFromFile(std::string_view bytes, ImportChanges& changes);
// The same in the buffer it is given, so that a large file is held once.
std::string DelimitedTextFromFile(std::string&& bytes, ImportChanges& changes);

// The export line of `values`: each without its trailing blanks, every
// double quote made an apostrophe, quoted, joined by commas, ended by CR LF.
// In UTF-8 every character is the Unicode character of its code page 437
// code, the symbols of codes 1-31 too.
void AppendExportLine(std::string& out, const std::vector<std::string_view>& values,
                      platform::Charset charset = platform::Charset::Cp437);
std::string ExportLine(const std::vector<std::string_view>& values);
// One value of such a line, without its quotes.
void AppendExportValue(std::string& out, std::string_view value, platform::Charset charset);
// Where a field's value lies in a record.
struct FieldPlace {
    size_t Start;
    size_t Width;
};

// The export lines of records, each of the values at `places` in that
// order (a value past the end of a record is empty), written straight into
// a buffer one after another. A record whose values hold no double quote and
// no code below 32 or above 126 is written in one pass, sixteen bytes a
// step: its line is the same in every charset.
class RecordLineWriter {
public:
    RecordLineWriter(std::vector<FieldPlace> places, platform::Charset charset);
    // The most bytes the line of a record of `length` bytes can take, with
    // the room the sixteen-byte steps write past its end.
    size_t MaxLineBytes(size_t length) const;
    // Writes the line of `record` at `o`, which has MaxLineBytes(record.size())
    // bytes of room, and returns where it ends. `readable` bytes from the
    // start of `record` may be read (at least its size: a record in a block
    // of records is read sixteen bytes at a time past its own end).
    char* Write(char* o, std::string_view record, size_t readable) const;
    // The same line appended to `out`.
    void Append(std::string& out, std::string_view record) const;

private:
    // Nullptr when a value holds a byte that is not written as it is stored.
    // Sixteen bytes past the end of `record` may be read.
    char* WritePlain(char* o, std::string_view record) const;

    // The values' places in records of one length, cut to it.
    struct Step {
        size_t From;
        size_t Width;
        uint32_t FirstBits;  // the bits of the first sixteen bytes in the value
    };
    void PlanSteps(size_t length) const;

    std::vector<FieldPlace> Places_;
    platform::Charset Charset_;
    mutable std::vector<Step> Steps_;
    mutable size_t StepsLength_ = SIZE_MAX;
    mutable std::string Padded_;  // a record read from a copy
};

}  // namespace vora
