#include "designer/restructure.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>

#include "datafile/design_switch.h"
#include "platform/files.h"
#include "program/program.h"
#include "ui/message_box.h"

namespace vora {
namespace {

// Index 0 is left out of the sum; the empty test keeps begin() + 1 from stepping past the end.
int SumFrom1(const std::vector<int>& v) {
    return v.empty() ? 0 : std::accumulate(v.begin() + 1, v.end(), 0);
}

// Closes the progress box on every way out.
struct ProgressBox {
    explicit ProgressBox(Program& p) : P(p) {
        std::string none;
        MessageBox(p, "Modifying data ...", none, 0, BoxMode::LeaveOpen);
        FlushScreen(p, false);
    }
    ~ProgressBox() { CloseWindow(P); }
    Program& P;
};

}  // namespace

int RecordMap::OldLength() const { return SumFrom1(SourceWidth); }
int RecordMap::NewLength() const { return SumFrom1(NewWidth); }

bool RecordMap::IsIdentity() const {
    if (FieldCount() != SourceFieldCount()) return false;
    for (int i = 1; i <= FieldCount(); ++i)
        if (SourceIndex[i] != i || NewWidth[i] != SourceWidth[i]) return false;
    return true;
}

RecordMap CurrentRecordMap(const Program& p) {
    const FieldTable& t = p.Fields;
    const DesignerState& d = p.Designer;
    RecordMap map;
    map.SourceIndex.assign(static_cast<size_t>(t.FieldCount) + 1, 0);
    map.NewWidth.assign(static_cast<size_t>(t.FieldCount) + 1, 0);
    for (int i = 1; i <= t.FieldCount; ++i) {
        map.SourceIndex[i] = i < static_cast<int>(d.SourceIndex.size()) ? d.SourceIndex[i] : 0;
        map.NewWidth[i] = t.At(i).Width;
    }
    map.SourceWidth.assign(static_cast<size_t>(d.SourceFieldCount) + 1, 0);
    for (int k = 1; k <= d.SourceFieldCount && k < static_cast<int>(d.SourceWidth.size()); ++k)
        map.SourceWidth[k] = d.SourceWidth[k];
    return map;
}

namespace {

// The start of each source field within a stored record: the running sum of
// the stored widths.
std::vector<size_t> SourceStarts(const RecordMap& map) {
    std::vector<size_t> start(map.SourceWidth.size(), 0);
    for (size_t k = 2; k < start.size(); ++k)
        start[k] = start[k - 1] + static_cast<size_t>(map.SourceWidth[k - 1]);
    return start;
}

void AppendConverted(std::string& out, std::string_view old, const RecordMap& map,
                     const std::vector<size_t>& start) {
    for (int i = 1; i <= map.FieldCount(); ++i) {
        const auto width = static_cast<size_t>(map.NewWidth[i]);
        std::string_view data;
        int k = map.SourceIndex[i];
        if (k >= 1 && k <= map.SourceFieldCount() && start[k] < old.size())
            data = old.substr(start[k], std::min(static_cast<size_t>(map.SourceWidth[k]), width));
        out += data;
        out.append(width - data.size(), ' ');
    }
}

// The conversion of a record as a few moves of bytes, found once for a
// file: the fields that stay side by side move together, and the blanks
// that pad them are filled together.
struct Move {
    size_t From;  // in the stored record; Blanks: fill with blanks
    size_t To;    // in the new record
    size_t Length;
};
constexpr size_t Blanks = SIZE_MAX;

std::vector<Move> Moves(const RecordMap& map, const std::vector<size_t>& start, size_t oldLength) {
    std::vector<Move> moves;
    auto add = [&](size_t from, size_t to, size_t length) {
        if (length == 0) return;
        if (!moves.empty()) {
            Move& last = moves.back();
            const bool follows = last.To + last.Length == to &&
                                 (from == Blanks ? last.From == Blanks : last.From != Blanks && last.From + last.Length == from);
            if (follows) {
                last.Length += length;
                return;
            }
        }
        moves.push_back({from, to, length});
    };
    size_t to = 0;
    for (int i = 1; i <= map.FieldCount(); ++i) {
        const auto width = static_cast<size_t>(map.NewWidth[i]);
        size_t taken = 0;
        const int k = map.SourceIndex[i];
        if (k >= 1 && k <= map.SourceFieldCount() && start[k] < oldLength) {
            taken = std::min({static_cast<size_t>(map.SourceWidth[k]), width, oldLength - start[k]});
            add(start[k], to, taken);
        }
        add(Blanks, to + taken, width - taken);
        to += width;
    }
    return moves;
}

}  // namespace

std::string ConvertRecord(std::string_view old, const RecordMap& map) {
    std::string out;
    AppendConverted(out, old, map, SourceStarts(map));
    return out;
}

bool ConvertRecordFile(const std::string& from, const std::string& to, const RecordMap& map) {
    const int oldLen = map.OldLength();
    if (oldLen <= 0 || !platform::IsRegularFile(from)) return false;
    platform::File in(from, platform::File::Mode::Read);
    const int64_t size = in.Size();
    const int64_t records = size / oldLen;
    if (map.IsIdentity() && records * oldLen == size) return false;
    // Even an empty RecordFile is replaced when the layout changes, so that a
    // copy of the program that has it open sees that it was restructured.

    platform::File out(to, platform::File::Mode::CreateNew);
    out.TakeModeOf(from);
    // Read and written a megabyte at a time: few calls, little memory.
    const int64_t perChunk = std::max<int64_t>(1, 1024 * 1024 / oldLen);
    const std::vector<Move> moves = Moves(map, SourceStarts(map), static_cast<size_t>(oldLen));
    const auto newLen = static_cast<size_t>(map.NewLength());
    std::string chunk, converted;
    int64_t written = 0, started = 0;
    for (int64_t r = 0; r < records; r += perChunk) {
        const int64_t n = std::min(perChunk, records - r);
        chunk.resize(static_cast<size_t>(n * oldLen));
        in.ReadAt(r * oldLen, chunk.data(), chunk.size());
        converted.resize(static_cast<size_t>(n) * newLen);
        for (int64_t j = 0; j < n; ++j) {
            const char* old = chunk.data() + j * oldLen;
            char* record = converted.data() + static_cast<size_t>(j) * newLen;
            for (const Move& m : moves) {
                if (m.From == Blanks)
                    std::memset(record + m.To, ' ', m.Length);
                else
                    std::memcpy(record + m.To, old + m.From, m.Length);
            }
        }
        out.WriteAt(written, converted.data(), converted.size());
        written += static_cast<int64_t>(converted.size());
        // Put on the disk while the rest is converted, so the sync waits less.
        out.StartWriteback(started, written - started);
        started = written;
    }
    out.DataSync();  // a new file: its bytes and size are what counts
    return true;
}

bool RestructureRecords(Program& p, const std::string& base) {
    const std::string records = DatafilePath(base, FileOfDatafile::Records);
    if (!platform::IsRegularFile(records)) return false;
    ProgressBox box(p);
    return ConvertRecordFile(records, BesidePath(base, FileOfDatafile::Records), CurrentRecordMap(p));
}

}  // namespace vora
