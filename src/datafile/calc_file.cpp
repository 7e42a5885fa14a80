#include "datafile/calc_file.h"

#include <cctype>

#include "datafile/datafile_context.h"
#include "platform/ascii.h"
#include "platform/files.h"

namespace vora {
namespace {

constexpr char EndOfFile = '\x1A';

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Sequential reading of a text file the way the program's own files are
// read: comma-separated items, or whole lines.
class CalcReader {
public:
    explicit CalcReader(std::string_view text) : S_(text.substr(0, text.find(EndOfFile))) {}

    bool AtEnd() const { return Pos_ >= S_.size(); }

    // One item: leading blanks skipped; quoted text may hold commas;
    // otherwise up to a comma or the line end.
    std::string ReadItem() {
        while (!AtEnd() && (S_[Pos_] == ' ' || S_[Pos_] == '\t')) ++Pos_;
        std::string item;
        if (!AtEnd() && S_[Pos_] == '"') {
            size_t close = S_.find_first_of("\"\r\n", Pos_ + 1);
            if (close == std::string_view::npos) close = S_.size();
            item.assign(S_.substr(Pos_ + 1, close - Pos_ - 1));
            Pos_ = close < S_.size() && S_[close] == '"' ? close + 1 : close;
            while (!AtEnd() && S_[Pos_] != ',' && S_[Pos_] != '\r' && S_[Pos_] != '\n') ++Pos_;
        } else {
            size_t end = S_.find_first_of(",\r\n", Pos_);
            if (end == std::string_view::npos) end = S_.size();
            item.assign(S_.substr(Pos_, end - Pos_));
            Pos_ = end;
        }
        if (!AtEnd() && S_[Pos_] == ',') {
            ++Pos_;
        } else {
            SkipLineEnd();
        }
        return item;
    }

    std::string ReadLine() {
        size_t end = S_.find_first_of("\r\n", Pos_);
        if (end == std::string_view::npos) end = S_.size();
        std::string line(S_.substr(Pos_, end - Pos_));
        // A NUL ends a line of a CalcBlock: one inside a line is a blank.
        for (char& c : line)
            if (c == '\0') c = ' ';
        Pos_ = end;
        SkipLineEnd();
        return line;
    }

private:
    void SkipLineEnd() {
        if (!AtEnd() && S_[Pos_] == '\r') ++Pos_;
        if (!AtEnd() && S_[Pos_] == '\n') ++Pos_;
    }

    std::string_view S_;
    size_t Pos_ = 0;
};

// The lines of one block up to "EOB", an empty line or the end of the file.
std::string ReadCalcBlock(CalcReader& in) {
    std::string block;
    while (!in.AtEnd()) {
        std::string line = StripCalcComment(in.ReadLine());
        if (line.empty() || platform::AsciiUpper(line) == "EOB") break;
        block += line;
        block += '\0';
    }
    return block;
}

}  // namespace

std::string StripCalcComment(std::string_view line) {
    line = Trim(line);
    size_t comment = line.find("##");
    if (comment != std::string_view::npos && comment > 0) line = Trim(line.substr(0, comment));
    return std::string(line);
}

std::string CalcHeaderKey(std::string_view text) { return platform::AsciiUpper(StripCalcComment(text)); }

void ParseCalcFile(std::string_view text, FieldTable& t) {
    CalcReader in(text);
    while (!in.AtEnd()) {
        const std::string header = CalcHeaderKey(in.ReadItem());
        if (header == "VARIABLES:") t.Header.Calculation = ReadCalcBlock(in);
        // Fields sharing a name each take the next block in turn.
        for (FieldDef& f : t.Fields()) {
            if (header == CalcHeaderKey(f.Name)) f.Calculation = ReadCalcBlock(in);
        }
    }
}

bool LoadCalcFile(DatafileContext& p, platform::DirectoryListings* listings) {
    const std::string name = p.Settings.DatafileName + ".cal";
    if (!platform::IsRegularFile(name, listings)) return true;
    auto text = platform::ReadWholeFile(name);
    if (!text) return false;
    ParseCalcFile(*text, p.Fields);
    return true;
}

}  // namespace vora
