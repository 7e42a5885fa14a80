#include "datafile/screen_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

#include "datafile/calc_file.h"
#include "datafile/datafile_context.h"
#include "datafile/design_switch.h"
#include "platform/console.h"
#include "platform/files.h"

namespace vora {
namespace {

constexpr char EndMarker = '\x1A';
// Fields and the header lie above the bottom row, which is the status line.
constexpr int LastFieldRow = platform::ScreenRows - 1;
constexpr int ScreenColumns = platform::ScreenCols;

// Reads the comma-separated items of a file written for the program itself:
// quoted strings, and numbers in decimal.
class ItemReader {
public:
    explicit ItemReader(std::string_view bytes) : S_(bytes) {}

    bool AtEnd() const { return Pos_ >= S_.size() || S_[Pos_] == EndMarker; }
    size_t pos() const { return Pos_; }

    bool ReadString(std::string& out) {
        SkipBlanks();
        if (AtEnd()) return false;
        out.clear();
        if (S_[Pos_] == '"') {
            size_t close = S_.find('"', Pos_ + 1);
            if (close == std::string_view::npos) return false;
            out.assign(S_.substr(Pos_ + 1, close - Pos_ - 1));
            Pos_ = close + 1;
        } else {
            size_t start = Pos_;
            while (Pos_ < S_.size() && S_[Pos_] != ',' && S_[Pos_] != '\r' && S_[Pos_] != '\n' &&
                   S_[Pos_] != EndMarker)
                ++Pos_;
            out.assign(S_.substr(start, Pos_ - start));
            while (!out.empty() && out.back() == ' ') out.pop_back();
        }
        EndItem();
        return true;
    }

    bool ReadNumber(int& out) {
        std::string text;
        size_t start = Pos_;
        SkipBlanks();
        if (!AtEnd() && S_[Pos_] == '"') {
            Pos_ = start;
            return false;
        }
        if (!ReadString(text) || text.empty()) return false;
        const char* b = text.data();
        const char* e = b + text.size();
        if (*b == '+') ++b;
        auto [ptr, ec] = std::from_chars(b, e, out);
        return ec == std::errc() && ptr == e;
    }

    // Moves past the current line's end.
    void SkipLine() {
        while (Pos_ < S_.size() && S_[Pos_] != '\n') ++Pos_;
        if (Pos_ < S_.size()) ++Pos_;
    }

private:
    void SkipBlanks() {
        while (Pos_ < S_.size() && (S_[Pos_] == ' ' || S_[Pos_] == '\t')) ++Pos_;
    }
    // After an item: blanks, then one comma, or a line end.
    void EndItem() {
        SkipBlanks();
        if (Pos_ < S_.size() && S_[Pos_] == ',') {
            ++Pos_;
        } else {
            if (Pos_ < S_.size() && S_[Pos_] == '\r') ++Pos_;
            if (Pos_ < S_.size() && S_[Pos_] == '\n') ++Pos_;
        }
    }

    std::string_view S_;
    size_t Pos_ = 0;
};

bool AllFF(std::string_view text) {
    for (char c : text)
        if (static_cast<uint8_t>(c) != 0xFF) return false;
    return true;
}

}  // namespace

void DimFieldTable(DatafileContext& p, int capacity) { p.Fields.Resize(capacity); }

bool ParseScreenFile(std::string_view bytes, FieldTable& t, LoadPurpose purpose) {
    ItemReader in(bytes);
    int hasHeader = 0;
    std::string headerText;
    int headerRow = 1, headerCol = 1;
    int n;
    if (!in.ReadNumber(n)) return false;
    while (n == 3500) {
        if (!in.ReadString(headerText) || !in.ReadNumber(headerRow) || !in.ReadNumber(headerCol)) return false;
        hasHeader = 1;
        if (!in.ReadNumber(n)) return false;
    }
    if (n <= 0 || n > MaxFields) return false;

    t.Resize(purpose == LoadPurpose::Designer ? MaxFields : n);
    t.FieldCount = n;
    t.HasHeaderRecord = hasHeader;
    t.ReportList.clear();
    t.DefaultList.clear();
    t.TotalList.clear();
    if (headerRow == 0 || headerCol == 0) headerRow = headerCol = 1;
    headerRow = std::clamp(headerRow, 1, LastFieldRow);
    headerCol = std::clamp(headerCol, 1, ScreenColumns);
    t.Header.Text = headerText;
    t.Header.Row = headerRow;
    t.Header.Column = headerCol;
    t.RecordLength = 0;
    for (int i = 1; i <= n; ++i) {
        std::string label;
        int width, row, col;
        if (!in.ReadString(label) || !in.ReadNumber(width) || !in.ReadNumber(row) || !in.ReadNumber(col))
            return false;
        if (width < 0 || width > 32767) return false;
        FieldDef& f = t.At(i);
        if (hasHeader && !in.ReadString(f.Prompt)) return false;
        if (!label.empty() && label[0] == '@') {
            label.erase(0, 1);
            t.DefaultList.push_back(i);
            t.ReportList.push_back(i);
        }
        if (!label.empty() && label[0] == '#') {
            label.erase(0, 1);
            t.TotalList.push_back(i);
        }
        f.Name = label;
        f.Width = width;
        f.Value.assign(static_cast<size_t>(width), ' ');
        t.RecordLength += width;
        // The data column follows the label; past column 80 it goes on in the
        // next row (column - 80), and rows past 24 are drawn on row 24. A
        // hand-edited row or column before 1 is taken as 1. The sums are
        // 64-bit, so no position a file may hold overflows them.
        row = std::clamp(row, 1, LastFieldRow);
        col = std::max(col, 1);
        const int64_t dataCol = col + static_cast<int64_t>(label.size());
        row = static_cast<int>(std::min<int64_t>(row + (dataCol - 1) / ScreenColumns, LastFieldRow));
        f.Row = row;
        f.Column = static_cast<int>((dataCol - 1) % ScreenColumns) + 1;
    }
    if (t.DefaultList.empty()) {
        for (int i = 1; i <= n; ++i) {
            t.DefaultList.push_back(i);
            t.ReportList.push_back(i);
        }
    }

    // Macro lines: NUL, key, text, CR LF. The end marker ends the reading.
    t.MacroCount = 0;
    t.MacroKey.fill(0);
    for (auto& m : t.MacroText) m.clear();
    std::string_view rest = bytes.substr(std::min(in.pos(), bytes.size()));
    while (!rest.empty() && rest[0] != EndMarker) {
        size_t eol = rest.find('\n');
        std::string_view line = rest.substr(0, eol);
        rest = eol == std::string_view::npos ? std::string_view{} : rest.substr(eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (size_t end = line.find(EndMarker); end != std::string_view::npos) {
            line = line.substr(0, end);
            rest = {};
        }
        if (line.empty() || line[0] != '\0') continue;
        if (t.MacroCount < MaxDatafileMacros) ++t.MacroCount;
        int k = t.MacroCount;
        t.MacroKey[k] = line.size() > 1 ? static_cast<uint8_t>(line[1]) : 0;
        std::string text(line.size() > 2 ? line.substr(2) : std::string_view{});
        if (AllFF(text)) text = "\xFF\xFF\xFF";
        t.MacroText[k] = text;
    }
    return true;
}

bool LoadScreenFile(DatafileContext& p, LoadPurpose purpose, platform::DirectoryListings* listings) {
    const std::string& base = p.Settings.DatafileName;
    // A design switch cut off by an interruption is finished first, so the
    // files read belong together; one another copy is making is waited for.
    // A copy that may not write reads the files as they stand. The look for
    // leftovers and the one for the CalcFile share one read of the directory.
    platform::DirectoryListings own;
    platform::DirectoryListings& opening = listings ? *listings : own;
    if (!SettleLeftovers(p.Records.Lock, base, &p.Records.Failure, &opening) &&
        platform::DirectoryWritable(base + ".SCR"))
        return false;
    // Taken before the bytes are read: a ScreenFile replaced in between then
    // only looks changed, and is read again before a write.
    p.Records.ScreenIdentity = platform::IdentityOf(base + ".SCR");
    auto bytes = platform::ReadWholeFile(base + ".SCR");
    if (!bytes || !ParseScreenFile(*bytes, p.Fields, purpose)) return false;
    return LoadCalcFile(p, &opening);
}

long MacroSectionOffset(std::string_view bytes, int fieldCount) {
    // The lines as they stand: a line ended by LF alone is one byte shorter
    // than its CR LF form, and counting it as CR LF would pass macro lines.
    size_t pos = 0;
    for (int i = 0; i < fieldCount && pos < bytes.size(); ++i) {
        size_t eol = bytes.find('\n', pos);
        pos = eol == std::string_view::npos ? bytes.size() : eol + 1;
    }
    return static_cast<long>(pos) - 1;
}

long MacroSectionOffset(DatafileContext& p) {
    auto bytes = platform::ReadWholeFile(p.Settings.DatafileName + ".SCR");
    if (!bytes) return 0;
    return MacroSectionOffset(*bytes, p.Fields.FieldCount);
}

}  // namespace vora
