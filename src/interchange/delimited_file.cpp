#include "interchange/delimited_file.h"

#include <cerrno>
#include <istream>

#include "datafile/record_state.h"
#include "platform/files.h"

namespace vora {
namespace {

constexpr size_t kChunkBytes = 64 * 1024;

class FileSource : public ByteSource {
public:
    explicit FileSource(platform::StreamFile& file) : file_(file) {}
    size_t Read(char* buffer, size_t size) override { return file_.Read(buffer, size); }

private:
    platform::StreamFile& file_;
};

class StreamSource : public ByteSource {
public:
    explicit StreamSource(std::istream& in) : in_(in) {}
    size_t Read(char* buffer, size_t size) override {
        if (!in_) return 0;
        in_.read(buffer, static_cast<std::streamsize>(size));
        if (in_.bad()) throw platform::IoError("read", "standard input", EIO);
        return static_cast<size_t>(in_.gcount());
    }

private:
    std::istream& in_;
};

// Every piece read is written to `copy` as well.
class CopyingSource : public ByteSource {
public:
    CopyingSource(ByteSource& from, platform::StreamFile& copy) : from_(from), copy_(copy) {}
    size_t Read(char* buffer, size_t size) override {
        const size_t n = from_.Read(buffer, size);
        copy_.Write(std::string_view(buffer, n));
        return n;
    }

private:
    ByteSource& from_;
    platform::StreamFile& copy_;
};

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
    lines_.reset();
    source_ = std::make_unique<StringSource>(text_);
    lines_ = std::make_unique<DelimitedLines>(*source_, SIZE_MAX);
}

DelimitedFile::DelimitedFile() = default;
DelimitedFile::~DelimitedFile() = default;

DelimitedFile::Status DelimitedFile::Open(const std::string& path, std::istream* standardInput, bool boundRecords) {
    status_ = Status::NotFound;
    failure_.reset();
    badLine_ = records_ = 0;
    lines_.reset();
    source_.reset();
    file_.Close();
    utf8_ = skipFirst_ = false;
    changes_ = {};
    try {
        platform::StreamFile input;
        std::unique_ptr<ByteSource> raw;
        if (path == "-") {
            if (!standardInput) return status_ = Status::NotFound;
            raw = std::make_unique<StreamSource>(*standardInput);
        } else {
            try {
                input.Open(path);
            } catch (const platform::IoError& e) {
                failure_ = e;
                return status_ = Status::NotFound;
            }
            raw = std::make_unique<FileSource>(input);
        }
        std::unique_ptr<ByteSource> copying;
        ByteSource* survey = raw.get();
        if (input.IsRegular()) {
            file_ = std::move(input);
            raw = std::make_unique<FileSource>(file_);
            survey = raw.get();
        } else {
            file_.OpenTemporary();
            copying = std::make_unique<CopyingSource>(*raw, file_);
            survey = copying.get();
        }
        DelimitedLines lines(*survey, kMaxLineBytes, kChunkBytes);
        std::string line;
        int unmappedIfUtf8 = 0;
        while (lines.Next(line)) {
            // Two more than a datafile holds are enough to refuse, a header line or not.
            if (++records_ > MaxRecords + 1 && boundRecords) break;
            if (!platform::IsAllAscii(line)) unmappedIfUtf8 += platform::Utf8ToCp437InPlace(line);
        }
        if (lines.tooLong()) {
            badLine_ = lines.physicalLines();
            return status_ = Status::LineTooLong;
        }
        if (records_ > MaxRecords + 1 && boundRecords) return status_ = Status::TooManyRecords;
        utf8_ = lines.byteOrderMark() || (lines.nonAscii() && !lines.invalidUtf8());
        changes_.unmapped = utf8_ ? unmappedIfUtf8 : 0;
        changes_.joinedLines = lines.joinedBreaks();
        Rewind();
    } catch (const platform::IoError& e) {
        failure_ = e;
        return status_ = Status::ReadError;
    }
    return status_ = Status::Ready;
}

std::string DelimitedFile::Refusal(const std::string& path) const {
    switch (status_) {
        case Status::Ready: return "";
        case Status::NotFound: return "Can't find " + path;
        case Status::ReadError: return "Disk/File Error: " + std::string(failure_ ? failure_->what() : "");
        case Status::LineTooLong:
            return "Line " + Thousands(badLine_) + " too long to import - Maximum is " +
                   Thousands(static_cast<int>(kMaxLineBytes)) + " characters";
        case Status::TooManyRecords: return "Too many records to import - Maximum is 32,767";
    }
    return "";
}

void DelimitedFile::Rewind() {
    lines_.reset();
    file_.Rewind();
    source_ = std::make_unique<FileSource>(file_);
    lines_ = std::make_unique<DelimitedLines>(*source_, kMaxLineBytes, kChunkBytes);
    atFirst_ = true;
}

bool DelimitedFile::Next(std::string& line) {
    if (!lines_) return false;
    if (atFirst_) {
        atFirst_ = false;
        if (skipFirst_ && !lines_->Next(line)) return false;
    }
    if (!lines_->Next(line)) return false;
    if (utf8_) platform::Utf8ToCp437InPlace(line);
    return true;
}

}  // namespace vora
