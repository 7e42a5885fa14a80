#include "datafile/record_history.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "datafile/changed_bytes.h"
#include "datafile/datafile_context.h"
#include "datafile/datafile_lock.h"
#include "datafile/record_file.h"
#include "datafile/record_journal.h"

namespace vora {
namespace {

// An undo reads and writes a run in pieces of this size, so that a replace
// pass over the widest file is undone in little memory.
constexpr size_t PieceBytes = 2 * 1024 * 1024;

bool IsBlank(std::string_view r) {
    return std::all_of(r.begin(), r.end(), [](char c) { return c == ' ' || c == '\0'; });
}

// A blank record and no record are the same to the count.
bool SameRecord(std::string_view a, std::string_view b) { return a == b || (IsBlank(a) && IsBlank(b)); }

void Forget(HistoryState& h) {
    h.Before.Close();
    h.After.Close();
    h.Steps.clear();
    h.Done = 0;
    h.Recording = HistoryStep{};
}

// The history cannot be kept (its files cannot be written): it ends, and
// Ctrl-U says why.
void Lose(DatafileContext& p, const platform::IoError& e) {
    HistoryState& h = p.History;
    Forget(h);
    h.Lost = true;
    h.EndNote = "the history could not be kept (" + e.Reason + ")";
    h.EndNoteFor = p.Settings.DatafileName;
}

std::string ReadBytes(platform::File& file, int64_t at, size_t size) {
    std::string bytes(size, '\0');
    if (file.ReadAt(at, bytes.data(), size) != size)
        throw platform::IoError("read", file.path(), "the undo history ends short", EIO);
    return bytes;
}

std::string Named(const HistoryStep& s) {
    std::string what = s.What;
    if (what.empty()) what = s.CountAfter > s.CountBefore ? "record # added" : "record # changed";
    if (const size_t at = what.find('#'); at != std::string::npos) what.replace(at, 1, std::to_string(s.Shown));
    return what;
}

// The bytes after of a run are kept as its changes to the bytes before: a
// piece for each changed stretch, its place in the run (4 bytes) and its
// length (4 bytes), little-endian, then its bytes. A replace pass that
// changes one field keeps little more than that field.
constexpr size_t ChangeHeadBytes = 8;
constexpr size_t MaxChangeBytes = 1024 * 1024;
// Unchanged bytes between two changes of a record kept with them.
constexpr size_t ChangeJoinGap = 16;

void PutNumber(char* out, uint64_t value) {
    for (int k = 0; k < 4; ++k) out[k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

uint64_t GetNumber(const char* at) {
    uint64_t value = 0;
    for (int k = 4; k-- > 0;) value = value << 8 | static_cast<unsigned char>(at[k]);
    return value;
}

// The changes that make `after` of `before` (records of `L` bytes), placed
// in their run from `base` on.
std::string Changes(std::string_view before, std::string_view after, size_t L, uint64_t base) {
    std::string out;
    for (const ChangedStretch& c : ChangedStretches(before, after, L, ChangeJoinGap)) {
        for (size_t at = c.Start; at < c.End; at += MaxChangeBytes) {
            const size_t n = std::min(MaxChangeBytes, c.End - at);
            char head[ChangeHeadBytes];
            PutNumber(head, base + at);
            PutNumber(head + 4, n);
            out.append(head, sizeof head);
            out.append(after.data() + at, n);
        }
    }
    return out;
}

// A run's changes, read in order and laid over its bytes before a piece at
// a time.
class ChangeReader {
public:
    ChangeReader(platform::File& file, int64_t start, int64_t size) : File_(file), Start_(start), Size_(size) {}
    // Lays the changes that fall in `bytes`, the run's bytes from `at` on;
    // the pieces come in order, each after the one before.
    void Lay(uint64_t at, std::string& bytes) {
        const uint64_t end = at + bytes.size();
        while (Have_ || NextChange()) {
            if (ChangeAt_ >= end) return;
            const uint64_t from = std::max(ChangeAt_, at), to = std::min(ChangeAt_ + Change_.size(), end);
            if (from < to) std::memcpy(bytes.data() + (from - at), Change_.data() + (from - ChangeAt_), to - from);
            if (ChangeAt_ + Change_.size() > end) return;  // it goes on into the next piece
            Have_ = false;
        }
    }

private:
    static constexpr size_t ReadBytes = 1024 * 1024;
    bool NextChange() {
        if (Pos_ == Held_.size() && Read_ == Size_) return false;
        const std::string_view head = Take(ChangeHeadBytes);
        ChangeAt_ = GetNumber(head.data());
        const auto length = static_cast<size_t>(GetNumber(head.data() + 4));
        Change_ = Take(length);
        Have_ = true;
        return true;
    }
    // The next `n` bytes of the changes, read ahead in large reads.
    std::string_view Take(size_t n) {
        if (Held_.size() - Pos_ < n) {
            Held_.erase(0, Pos_);
            Pos_ = 0;
            const auto want = static_cast<size_t>(
                std::min<int64_t>(static_cast<int64_t>(std::max(n - Held_.size(), ReadBytes)), Size_ - Read_));
            const size_t had = Held_.size();
            Held_.resize(had + want);
            if (File_.ReadAt(Start_ + Read_, Held_.data() + had, want) != want || Held_.size() < n)
                throw platform::IoError("read", File_.path(), "the undo history ends short", EIO);
            Read_ += static_cast<int64_t>(want);
        }
        const std::string_view out(Held_.data() + Pos_, n);
        Pos_ += n;
        return out;
    }

    platform::File& File_;
    int64_t Start_, Size_, Read_ = 0;
    std::string Held_;
    size_t Pos_ = 0;
    bool Have_ = false;
    uint64_t ChangeAt_ = 0;
    std::string_view Change_;
};

// The records a run holds before (or after) its change, a piece at a time:
// `visit` gets the number of each piece's first record and its bytes, and
// stops the walk by returning false.
template <class Visit>
bool EachPiece(DatafileContext& p, const HistoryRun& run, bool before, Visit visit) {
    HistoryState& h = p.History;
    const int L = p.Fields.RecordLength;
    const int perPiece = std::max(1, static_cast<int>(PieceBytes / static_cast<size_t>(L)));
    ChangeReader changes(h.After, run.After, before ? 0 : run.AfterBytes);
    for (int done = 0; done < run.Count; done += perPiece) {
        const int n = std::min(perPiece, run.Count - done);
        std::string bytes = ReadBytes(h.Before, run.Before + static_cast<int64_t>(done) * L, static_cast<size_t>(n) * L);
        if (!before) changes.Lay(static_cast<uint64_t>(done) * static_cast<uint64_t>(L), bytes);
        if (!visit(run.First + done, bytes)) return false;
    }
    return true;
}

// Writes one side of `step` (the bytes before it for an undo) once every
// record it touches still holds the other side, all holding the lock.
UndoOutcome Apply(DatafileContext& p, const HistoryStep& step, bool undo) {
    RecordState& r = p.Records;
    const size_t L = static_cast<size_t>(p.Fields.RecordLength);
    UndoOutcome out;
    out.What = Named(step);
    out.Shown = step.Shown;
    DatafileHold hold(p);
    if (!hold.ok()) {
        out.Result = UndoResult::WriteFailed;
        return out;
    }
    switch (CheckRecordFile(p)) {
        case StoreResult::Stored: break;
        case StoreResult::FileReplaced: out.Result = UndoResult::FileReplaced; return out;
        case StoreResult::TooManyRecords: out.Result = UndoResult::TooManyRecords; return out;
        default: out.Result = UndoResult::WriteFailed; return out;
    }
    // A step that added or removed records puts them back at their numbers
    // only when no other copy added or removed any since.
    if (step.CountBefore != step.CountAfter && r.NextRecordNumber != (undo ? step.CountAfter : step.CountBefore)) {
        out.Result = UndoResult::CountChanged;
        return out;
    }
    try {
        for (const HistoryRun& run : step.Runs) {
            const bool same = EachPiece(p, run, !undo, [&](int first, const std::string& want) {
                const int n = static_cast<int>(want.size() / L);
                const std::string have = ReadStoredRecords(p, first, n);
                for (int k = 0; k < n; ++k) {
                    const size_t at = static_cast<size_t>(k) * L;
                    const std::string_view stored =
                        at < have.size() ? std::string_view(have).substr(at, L) : std::string_view{};
                    if (!SameRecord(stored, std::string_view(want).substr(at, L))) {
                        out.Record = first + k;
                        return false;
                    }
                }
                return true;
            });
            if (!same) {
                out.Result = UndoResult::RecordChanged;
                return out;
            }
        }
        // An undo goes back through the runs, a redo forward: a delete undone
        // puts the moved record back at the end before its place is given
        // back to the deleted one, so that a kill between leaves it twice,
        // never lost.
        const auto write = [&](const HistoryRun& run) {
            bool blank = true;
            EachPiece(p, run, undo, [&](int, const std::string& bytes) { return blank = IsBlank(bytes); });
            if (blank && run.First + run.Count >= r.NextRecordNumber) {
                CutRecordsFrom(p, run.First);  // records that go from the end: one cut, whole
                return;
            }
            EachPiece(p, run, undo, [&](int first, const std::string& bytes) {
                PutRecordRun(p, first, bytes);
                return true;
            });
            CountRecords(p);  // a blank tail left is cut off
        };
        // A step that only rewrote stored records (a replace pass) is written
        // as one change, through one journal synced once, as the pass was.
        const bool rewritesOnly = step.CountBefore == step.CountAfter &&
                                  std::all_of(step.Runs.begin(), step.Runs.end(), [&](const HistoryRun& run) {
                                      return run.First + run.Count <= r.NextRecordNumber;
                                  });
        int64_t bytes = 0;
        for (const HistoryRun& run : step.Runs) bytes += static_cast<int64_t>(run.Count) * static_cast<int64_t>(L);
        if (rewritesOnly && bytes > WriteBlockBytes) {
            RecordRunBatch batch(p);
            for (const HistoryRun& run : step.Runs)
                EachPiece(p, run, undo, [&](int first, const std::string& bytes) {
                    batch.Add(first, bytes);
                    return true;
                });
            batch.Commit();
            CountRecords(p);  // a blank tail left is cut off
        } else if (undo) {
            for (auto run = step.Runs.rbegin(); run != step.Runs.rend(); ++run) write(*run);
        } else {
            for (const HistoryRun& run : step.Runs) write(run);
        }
    } catch (const platform::IoError& e) {
        r.Failure = e;
        out.Result = UndoResult::WriteFailed;
        return out;
    }
    r.ShownRecord = 0;
    out.Result = UndoResult::Done;
    return out;
}

// The outcome of an undo that met another copy's rewrite of the datafile.
void EndIfReplaced(DatafileContext& p, const UndoOutcome& out) {
    if (out.Result != UndoResult::FileReplaced) return;
    EndHistory(p, "the datafile was replaced or removed by another user");
}

}  // namespace

void OpenHistory(DatafileContext& p) {
    HistoryState& h = p.History;
    Forget(h);
    h.Open = 0;
    h.Lost = false;
    if (h.EndNoteFor != p.Settings.DatafileName) h.EndNote.clear();
    h.EndNoteFor.clear();
}

void CloseHistory(DatafileContext& p) {
    Forget(p.History);
    p.History.Open = 0;
}

void EndHistory(DatafileContext& p, std::string why) {
    HistoryState& h = p.History;
    Forget(h);
    h.EndNote = std::move(why);
    h.EndNoteFor = p.Settings.DatafileName;
}

void BeginChange(DatafileContext& p, std::string what) {
    HistoryState& h = p.History;
    if (h.Open++ > 0) return;
    h.Recording = HistoryStep{};
    h.Recording.What = std::move(what);
    h.Lost = false;
}

void EndChange(DatafileContext& p) {
    HistoryState& h = p.History;
    if (h.Open == 0 || --h.Open > 0) return;
    HistoryStep step = std::move(h.Recording);
    h.Recording = HistoryStep{};
    if (h.Lost || step.Runs.empty()) return;
    h.Steps.push_back(std::move(step));
    h.Done = h.Steps.size();
}

ChangeStep::ChangeStep(DatafileContext& p, std::string what) : P_(p) { BeginChange(p, std::move(what)); }
ChangeStep::~ChangeStep() { EndChange(P_); }
void ChangeStep::Name(std::string what) { NameChange(P_, std::move(what)); }

void NameChange(DatafileContext& p, std::string what) {
    if (p.History.Open > 0) p.History.Recording.What = std::move(what);
}

int ChangedRecords(const DatafileContext& p) {
    int n = 0;
    for (const HistoryRun& run : p.History.Recording.Runs) n += run.Count;
    return n;
}

void RecordRun(DatafileContext& p, int first, std::string_view before, std::string_view after, int countBefore,
               int countAfter) {
    HistoryState& h = p.History;
    const int L = p.Fields.RecordLength;
    if (h.Open == 0 || h.Lost || L <= 0 || before.size() != after.size() || before.empty()) return;
    HistoryStep& step = h.Recording;
    try {
        if (step.Runs.empty()) {
            // A new change: what was undone can no longer be redone.
            if (h.Done < h.Steps.size()) {
                h.Before.Truncate(h.Steps[h.Done].BeforeStart);
                h.After.Truncate(h.Steps[h.Done].AfterStart);
                h.Steps.resize(h.Done);
            }
            if (!h.Before.IsOpen()) {
                h.Before.Open(p.Records.File.path(), platform::File::Mode::Scratch);
                h.After.Open(p.Records.File.path(), platform::File::Mode::Scratch);
            }
            step.BeforeStart = h.Before.Size();
            step.AfterStart = h.After.Size();
            step.CountBefore = countBefore;
            step.Shown = first;
        }
        step.CountAfter = countAfter;
        const int count = static_cast<int>(after.size() / static_cast<size_t>(L));
        const int64_t b = h.Before.Size(), a = h.After.Size();
        if (!step.Runs.empty()) {
            HistoryRun& last = step.Runs.back();
            // The same record written again (a delete that had to move once
            // more): the run keeps its bytes before and takes the new ones.
            if (count == 1 && last.Count == 1 && last.First == first && last.After + last.AfterBytes == a) {
                const std::string kept = ReadBytes(h.Before, last.Before, static_cast<size_t>(L));
                const std::string changes = Changes(kept, after, static_cast<size_t>(L), 0);
                h.After.WriteAt(last.After, changes.data(), changes.size());
                last.AfterBytes = static_cast<int64_t>(changes.size());
                return;
            }
            // The records right after the last run's: one longer run.
            if (last.First + last.Count == first && last.Before + static_cast<int64_t>(last.Count) * L == b &&
                last.After + last.AfterBytes == a) {
                const std::string changes =
                    Changes(before, after, static_cast<size_t>(L), static_cast<uint64_t>(last.Count) * L);
                h.Before.WriteAt(b, before.data(), before.size());
                h.After.WriteAt(a, changes.data(), changes.size());
                last.Count += count;
                last.AfterBytes += static_cast<int64_t>(changes.size());
                return;
            }
        }
        const std::string changes = Changes(before, after, static_cast<size_t>(L), 0);
        h.Before.WriteAt(b, before.data(), before.size());
        h.After.WriteAt(a, changes.data(), changes.size());
        step.Runs.push_back(HistoryRun{first, count, b, a, static_cast<int64_t>(changes.size())});
    } catch (const platform::IoError& e) {
        Lose(p, e);
    }
}

UndoOutcome UndoChange(DatafileContext& p) {
    HistoryState& h = p.History;
    if (h.Done == 0) {
        UndoOutcome out;
        out.Result = h.EndNote.empty() ? UndoResult::Nothing : UndoResult::Ended;
        return out;
    }
    UndoOutcome out = Apply(p, h.Steps[h.Done - 1], true);
    if (out.Result == UndoResult::Done) --h.Done;
    EndIfReplaced(p, out);
    return out;
}

UndoOutcome RedoChange(DatafileContext& p) {
    HistoryState& h = p.History;
    if (h.Done >= h.Steps.size()) return UndoOutcome{};
    UndoOutcome out = Apply(p, h.Steps[h.Done], false);
    if (out.Result == UndoResult::Done) ++h.Done;
    EndIfReplaced(p, out);
    return out;
}

}  // namespace vora
