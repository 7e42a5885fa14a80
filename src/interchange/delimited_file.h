// Where an import's record lines come from, pass after pass: a delimited
// file read as a stream, a piece at a time and never whole, or text held in
// memory.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "interchange/delimited_text.h"
#include "platform/files.h"
#include "platform/stream_file.h"
#include "platform/text_encoding.h"

namespace vora {

// Record lines in code page 437 that can be read again from the start.
class RecordLines {
public:
    virtual ~RecordLines() = default;
    virtual bool Next(std::string& line) = 0;
    virtual void Rewind() = 0;
};

// Delimited text already in memory and in code page 437.
class TextLines : public RecordLines {
public:
    explicit TextLines(std::string_view text) : Text_(text) { Rewind(); }
    bool Next(std::string& line) override { return Lines_->Next(line); }
    void Rewind() override;
    int joinedBreaks() const { return Lines_->joinedBreaks(); }

private:
    std::string_view Text_;
    std::unique_ptr<StringSource> Source_;
    std::unique_ptr<DelimitedLines> Lines_;
};

// A delimited file. Opening reads it once to the end: it checks the bounds
// (no line over MaxLineBytes, no more record lines than a datafile holds),
// finds the character set (platform::DecodeForeignText's rule) and counts
// what the text will need changed. Input that cannot be read twice (standard
// input, a pipe, a device) is copied to a temporary file as it is read.
class DelimitedFile : public RecordLines {
public:
    enum class Status { Ready, NotFound, ReadError, LineTooLong, TooManyRecords };

    DelimitedFile();
    ~DelimitedFile() override;
    DelimitedFile(const DelimitedFile&) = delete;
    DelimitedFile& operator=(const DelimitedFile&) = delete;

    // `path` names the file; "-" reads `standardInput`. With `boundRecords`
    // false a file of any number of lines is read (its records are stored
    // one by one until the datafile is full).
    Status Open(const std::string& path, std::istream* standardInput = nullptr, bool boundRecords = true);
    // The message that says why Open refused the file ("" when it did not).
    std::string Refusal(const std::string& path) const;
    // What failed when Open gave NotFound or ReadError for a file that could
    // not be opened or read.
    const std::optional<platform::IoError>& failure() const { return Failure_; }

    // From here on each pass leaves out the first record line (a header).
    void SkipFirstLine() { SkipFirst_ = true; }

    bool Next(std::string& line) override;
    void Rewind() override;

    // Characters code page 437 lacks and line breaks read inside quotes.
    const ImportChanges& changes() const { return Changes_; }

private:
    Status Status_ = Status::NotFound;
    std::optional<platform::IoError> Failure_;
    int BadLine_ = 0;
    platform::StreamFile File_;  // the file itself, or the copy
    std::unique_ptr<ByteSource> Source_;
    std::unique_ptr<DelimitedLines> Lines_;
    bool Utf8_ = false;
    bool SkipFirst_ = false;
    bool AtFirst_ = true;
    int Records_ = 0;
    ImportChanges Changes_;
};

}  // namespace vora
