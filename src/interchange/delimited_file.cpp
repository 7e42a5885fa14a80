/*
 * Reads delimited text in two passes: Open surveys the whole input once, and Next then hands out
 * its lines from the start. The survey counts records, finds a line that is too long and settles
 * the encoding, which is known only at the end. Input that can be read only once is copied to a
 * temporary file during the survey, so Rewind works for every input. Lines reach the caller in
 * code page 437 when the survey found UTF-8.
 */
#include "interchange/delimited_file.h"

#include <cerrno>
#include <istream>

#include "datafile/record_state.h"
#include "platform/files.h"

namespace vora {
namespace {

constexpr size_t ChunkBytes = 64 * 1024;

class FileSource : public ByteSource {
public:
    explicit FileSource(platform::StreamFile& file) : File_(file) {}
    size_t Read(char* buffer, size_t size) override { return File_.Read(buffer, size); }

private:
    platform::StreamFile& File_;
};

class StreamSource : public ByteSource {
public:
    explicit StreamSource(std::istream& in) : In_(in) {}
    size_t Read(char* buffer, size_t size) override {
        // A short read at the end sets the stream's fail state but still delivers its bytes
        // through gcount; the call after it stops here with 0, the end of input.
        if (!In_) return 0;
        In_.read(buffer, static_cast<std::streamsize>(size));
        if (In_.bad()) throw platform::IoError("read", "standard input", EIO);
        return static_cast<size_t>(In_.gcount());
    }

private:
    std::istream& In_;
};

// Every piece read is written to `copy` as well.
class CopyingSource : public ByteSource {
public:
    CopyingSource(ByteSource& from, platform::StreamFile& copy) : From_(from), Copy_(copy) {}
    size_t Read(char* buffer, size_t size) override {
        const size_t n = From_.Read(buffer, size);
        Copy_.Write(std::string_view(buffer, n));
        return n;
    }

private:
    ByteSource& From_;
    platform::StreamFile& Copy_;
};

// A comma goes in wherever a multiple of three digits is left: for 32767 that is before index 2,
// giving "32,767".
std::string Thousands(int n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

void TextLines::Rewind() {
    // The line reader was built over the old source, so it goes before that source is replaced.
    Lines_.reset();
    Source_ = std::make_unique<StringSource>(Text_);
    Lines_ = std::make_unique<DelimitedLines>(*Source_, SIZE_MAX);
}

DelimitedFile::DelimitedFile() = default;
DelimitedFile::~DelimitedFile() = default;

DelimitedFile::Status DelimitedFile::Open(const std::string& path, std::istream* standardInput, bool boundRecords) {
    Status_ = Status::NotFound;
    Failure_.reset();
    BadLine_ = Records_ = 0;
    Lines_.reset();
    Source_.reset();
    File_.Close();
    Utf8_ = SkipFirst_ = false;
    Changes_ = {};
    try {
        platform::StreamFile input;
        std::unique_ptr<ByteSource> raw;
        if (path == "-") {
            if (!standardInput) return Status_ = Status::NotFound;
            raw = std::make_unique<StreamSource>(*standardInput);
        } else {
            try {
                input.Open(path);
            } catch (const platform::IoError& e) {
                Failure_ = e;
                return Status_ = Status::NotFound;
            }
            raw = std::make_unique<FileSource>(input);
        }
        std::unique_ptr<ByteSource> copying;
        ByteSource* survey = raw.get();
        if (input.IsRegular()) {
            File_ = std::move(input);
            // The first source refers to the local `input`, just moved from, so a new one is made
            // over File_, which outlives this call.
            raw = std::make_unique<FileSource>(File_);
            survey = raw.get();
        } else {
            File_.OpenTemporary();
            copying = std::make_unique<CopyingSource>(*raw, File_);
            survey = copying.get();
        }
        DelimitedLines lines(*survey, MaxLineBytes, ChunkBytes);
        std::string line;
        int unmappedIfUtf8 = 0;
        while (lines.Next(line)) {
            // Two more than a datafile holds are enough to refuse, a header line or not.
            if (++Records_ > MaxRecords + 1 && boundRecords) break;
            // The encoding is still unknown here, so the count is provisional and is dropped below
            // if the text is not UTF-8.
            if (!platform::IsAllAscii(line)) unmappedIfUtf8 += platform::Utf8ToCp437InPlace(line);
        }
        if (lines.tooLong()) {
            BadLine_ = lines.physicalLines();
            return Status_ = Status::LineTooLong;
        }
        // MaxRecords + 1 lines still pass, since one may be a header; the import checks the number
        // of records again.
        if (Records_ > MaxRecords + 1 && boundRecords) return Status_ = Status::TooManyRecords;
        // A byte order mark decides alone; without one, the text needs non-ASCII bytes that are
        // all valid UTF-8. Plain ASCII needs no conversion and leaves this false.
        Utf8_ = lines.byteOrderMark() || (lines.nonAscii() && !lines.invalidUtf8());
        Changes_.Unmapped = Utf8_ ? unmappedIfUtf8 : 0;
        Changes_.JoinedLines = lines.joinedBreaks();
        Rewind();
    } catch (const platform::IoError& e) {
        Failure_ = e;
        return Status_ = Status::ReadError;
    }
    return Status_ = Status::Ready;
}

std::string DelimitedFile::Refusal(const std::string& path) const {
    switch (Status_) {
        case Status::Ready: return "";
        case Status::NotFound: return "Can't find " + path;
        case Status::ReadError: return "Disk/File Error: " + std::string(Failure_ ? Failure_->what() : "");
        case Status::LineTooLong:
            return "Line " + Thousands(BadLine_) + " too long to import - Maximum is " +
                   Thousands(static_cast<int>(MaxLineBytes)) + " characters";
        case Status::TooManyRecords: return "Too many records to import - Maximum is 32,767";
    }
    return "";
}

void DelimitedFile::Rewind() {
    Lines_.reset();
    File_.Rewind();
    Source_ = std::make_unique<FileSource>(File_);
    Lines_ = std::make_unique<DelimitedLines>(*Source_, MaxLineBytes, ChunkBytes);
    AtFirst_ = true;
}

bool DelimitedFile::Next(std::string& line) {
    if (!Lines_) return false;
    if (AtFirst_) {
        AtFirst_ = false;
        // The skip is made at the first Next after a Rewind, and SkipFirst_ stays set until the
        // next Open, so every later pass leaves out the header too.
        if (SkipFirst_ && !Lines_->Next(line)) return false;
    }
    if (!Lines_->Next(line)) return false;
    if (Utf8_) platform::Utf8ToCp437InPlace(line);
    return true;
}

}  // namespace vora
