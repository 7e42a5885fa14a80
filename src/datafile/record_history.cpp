#include "datafile/record_history.h"

#include <algorithm>
#include <cerrno>

#include "datafile/datafile_context.h"
#include "datafile/datafile_lock.h"
#include "datafile/record_file.h"
#include "datafile/record_journal.h"

namespace vora {
namespace {

// An undo reads and writes a run in pieces of this size, so that a replace
// pass over the widest file is undone in little memory.
constexpr size_t kPieceBytes = 2 * 1024 * 1024;

bool IsBlank(std::string_view r) {
    return std::all_of(r.begin(), r.end(), [](char c) { return c == ' ' || c == '\0'; });
}

// A blank record and no record are the same to the count.
bool SameRecord(std::string_view a, std::string_view b) { return a == b || (IsBlank(a) && IsBlank(b)); }

void Forget(HistoryState& h) {
    h.before.Close();
    h.after.Close();
    h.steps.clear();
    h.done = 0;
    h.recording = HistoryStep{};
}

// The history cannot be kept (its files cannot be written): it ends, and
// Ctrl-U says why.
void Lose(DatafileContext& p, const platform::IoError& e) {
    HistoryState& h = p.history;
    Forget(h);
    h.lost = true;
    h.endNote = "the history could not be kept (" + e.reason + ")";
    h.endNoteFor = p.settings.DatafileName;
}

std::string ReadBytes(platform::File& file, int64_t at, size_t size) {
    std::string bytes(size, '\0');
    if (file.ReadAt(at, bytes.data(), size) != size)
        throw platform::IoError("read", file.path(), "the undo history ends short", EIO);
    return bytes;
}

std::string Named(const HistoryStep& s) {
    std::string what = s.what;
    if (what.empty()) what = s.countAfter > s.countBefore ? "record # added" : "record # changed";
    if (const size_t at = what.find('#'); at != std::string::npos) what.replace(at, 1, std::to_string(s.shown));
    return what;
}

// The records a run holds on one side, a piece at a time: `visit` gets the
// number of each piece's first record and its bytes, and stops the walk by
// returning false.
template <class Visit>
bool EachPiece(DatafileContext& p, platform::File& side, const HistoryRun& run, bool undoSide, Visit visit) {
    const int L = p.fields.RecordLength;
    const int perPiece = std::max(1, static_cast<int>(kPieceBytes / static_cast<size_t>(L)));
    const int64_t start = undoSide ? run.before : run.after;
    for (int done = 0; done < run.count; done += perPiece) {
        const int n = std::min(perPiece, run.count - done);
        const std::string bytes = ReadBytes(side, start + static_cast<int64_t>(done) * L, static_cast<size_t>(n) * L);
        if (!visit(run.first + done, bytes)) return false;
    }
    return true;
}

// Writes one side of `step` (the bytes before it for an undo) once every
// record it touches still holds the other side, all holding the lock.
UndoOutcome Apply(DatafileContext& p, const HistoryStep& step, bool undo) {
    HistoryState& h = p.history;
    RecordState& r = p.records;
    const size_t L = static_cast<size_t>(p.fields.RecordLength);
    UndoOutcome out;
    out.what = Named(step);
    out.shown = step.shown;
    DatafileHold hold(p);
    if (!hold.ok()) {
        out.result = UndoResult::WriteFailed;
        return out;
    }
    switch (CheckRecordFile(p)) {
        case StoreResult::Stored: break;
        case StoreResult::FileReplaced: out.result = UndoResult::FileReplaced; return out;
        case StoreResult::TooManyRecords: out.result = UndoResult::TooManyRecords; return out;
        default: out.result = UndoResult::WriteFailed; return out;
    }
    // A step that added or removed records puts them back at their numbers
    // only when no other copy added or removed any since.
    if (step.countBefore != step.countAfter && r.NextRecordNumber != (undo ? step.countAfter : step.countBefore)) {
        out.result = UndoResult::CountChanged;
        return out;
    }
    platform::File& expected = undo ? h.after : h.before;
    platform::File& target = undo ? h.before : h.after;
    try {
        for (const HistoryRun& run : step.runs) {
            const bool same = EachPiece(p, expected, run, !undo, [&](int first, const std::string& want) {
                const int n = static_cast<int>(want.size() / L);
                const std::string have = ReadStoredRecords(p, first, n);
                for (int k = 0; k < n; ++k) {
                    const size_t at = static_cast<size_t>(k) * L;
                    const std::string_view stored =
                        at < have.size() ? std::string_view(have).substr(at, L) : std::string_view{};
                    if (!SameRecord(stored, std::string_view(want).substr(at, L))) {
                        out.record = first + k;
                        return false;
                    }
                }
                return true;
            });
            if (!same) {
                out.result = UndoResult::RecordChanged;
                return out;
            }
        }
        // An undo goes back through the runs, a redo forward: a delete undone
        // puts the moved record back at the end before its place is given
        // back to the deleted one, so that a kill between leaves it twice,
        // never lost.
        const auto write = [&](const HistoryRun& run) {
            bool blank = true;
            EachPiece(p, target, run, undo, [&](int, const std::string& bytes) { return blank = IsBlank(bytes); });
            if (blank && run.first + run.count >= r.NextRecordNumber) {
                CutRecordsFrom(p, run.first);  // records that go from the end: one cut, whole
                return;
            }
            EachPiece(p, target, run, undo, [&](int first, const std::string& bytes) {
                PutRecordRun(p, first, bytes);
                return true;
            });
            CountRecords(p);  // a blank tail left is cut off
        };
        // A step that only rewrote stored records (a replace pass) is written
        // as one change, through one journal synced once, as the pass was.
        const bool rewritesOnly = step.countBefore == step.countAfter &&
                                  std::all_of(step.runs.begin(), step.runs.end(), [&](const HistoryRun& run) {
                                      return run.first + run.count <= r.NextRecordNumber;
                                  });
        int64_t bytes = 0;
        for (const HistoryRun& run : step.runs) bytes += static_cast<int64_t>(run.count) * static_cast<int64_t>(L);
        if (rewritesOnly && bytes > kWriteBlockBytes) {
            RecordRunBatch batch(p);
            for (const HistoryRun& run : step.runs)
                EachPiece(p, target, run, undo, [&](int first, const std::string& bytes) {
                    batch.Add(first, bytes);
                    return true;
                });
            batch.Commit();
            CountRecords(p);  // a blank tail left is cut off
        } else if (undo) {
            for (auto run = step.runs.rbegin(); run != step.runs.rend(); ++run) write(*run);
        } else {
            for (const HistoryRun& run : step.runs) write(run);
        }
    } catch (const platform::IoError& e) {
        r.failure = e;
        out.result = UndoResult::WriteFailed;
        return out;
    }
    r.ShownRecord = 0;
    out.result = UndoResult::Done;
    return out;
}

// The outcome of an undo that met another copy's rewrite of the datafile.
void EndIfReplaced(DatafileContext& p, const UndoOutcome& out) {
    if (out.result != UndoResult::FileReplaced) return;
    EndHistory(p, "the datafile was replaced or removed by another user");
}

}  // namespace

void OpenHistory(DatafileContext& p) {
    HistoryState& h = p.history;
    Forget(h);
    h.open = 0;
    h.lost = false;
    if (h.endNoteFor != p.settings.DatafileName) h.endNote.clear();
    h.endNoteFor.clear();
}

void CloseHistory(DatafileContext& p) {
    Forget(p.history);
    p.history.open = 0;
}

void EndHistory(DatafileContext& p, std::string why) {
    HistoryState& h = p.history;
    Forget(h);
    h.endNote = std::move(why);
    h.endNoteFor = p.settings.DatafileName;
}

void BeginChange(DatafileContext& p, std::string what) {
    HistoryState& h = p.history;
    if (h.open++ > 0) return;
    h.recording = HistoryStep{};
    h.recording.what = std::move(what);
    h.lost = false;
}

void EndChange(DatafileContext& p) {
    HistoryState& h = p.history;
    if (h.open == 0 || --h.open > 0) return;
    HistoryStep step = std::move(h.recording);
    h.recording = HistoryStep{};
    if (h.lost || step.runs.empty()) return;
    h.steps.push_back(std::move(step));
    h.done = h.steps.size();
}

ChangeStep::ChangeStep(DatafileContext& p, std::string what) : p_(p) { BeginChange(p, std::move(what)); }
ChangeStep::~ChangeStep() { EndChange(p_); }
void ChangeStep::Name(std::string what) { NameChange(p_, std::move(what)); }

void NameChange(DatafileContext& p, std::string what) {
    if (p.history.open > 0) p.history.recording.what = std::move(what);
}

int ChangedRecords(const DatafileContext& p) {
    int n = 0;
    for (const HistoryRun& run : p.history.recording.runs) n += run.count;
    return n;
}

void RecordRun(DatafileContext& p, int first, std::string_view before, std::string_view after, int countBefore,
               int countAfter) {
    HistoryState& h = p.history;
    const int L = p.fields.RecordLength;
    if (h.open == 0 || h.lost || L <= 0 || before.size() != after.size() || before.empty()) return;
    HistoryStep& step = h.recording;
    try {
        if (step.runs.empty()) {
            // A new change: what was undone can no longer be redone.
            if (h.done < h.steps.size()) {
                h.before.Truncate(h.steps[h.done].beforeStart);
                h.after.Truncate(h.steps[h.done].afterStart);
                h.steps.resize(h.done);
            }
            if (!h.before.IsOpen()) {
                h.before.Open(p.records.file.path(), platform::File::Mode::Scratch);
                h.after.Open(p.records.file.path(), platform::File::Mode::Scratch);
            }
            step.beforeStart = h.before.Size();
            step.afterStart = h.after.Size();
            step.countBefore = countBefore;
            step.shown = first;
        }
        step.countAfter = countAfter;
        const int count = static_cast<int>(after.size() / static_cast<size_t>(L));
        const int64_t b = h.before.Size(), a = h.after.Size();
        if (!step.runs.empty()) {
            HistoryRun& last = step.runs.back();
            // The same record written again (a delete that had to move once
            // more): the run keeps its bytes before and takes the new ones.
            if (count == 1 && last.count == 1 && last.first == first && last.after + L == a) {
                h.after.WriteAt(last.after, after.data(), after.size());
                return;
            }
            // The records right after the last run's: one longer run.
            if (last.first + last.count == first && last.before + static_cast<int64_t>(last.count) * L == b &&
                last.after + static_cast<int64_t>(last.count) * L == a) {
                h.before.WriteAt(b, before.data(), before.size());
                h.after.WriteAt(a, after.data(), after.size());
                last.count += count;
                return;
            }
        }
        h.before.WriteAt(b, before.data(), before.size());
        h.after.WriteAt(a, after.data(), after.size());
        step.runs.push_back(HistoryRun{first, count, b, a});
    } catch (const platform::IoError& e) {
        Lose(p, e);
    }
}

UndoOutcome UndoChange(DatafileContext& p) {
    HistoryState& h = p.history;
    if (h.done == 0) {
        UndoOutcome out;
        out.result = h.endNote.empty() ? UndoResult::Nothing : UndoResult::Ended;
        return out;
    }
    UndoOutcome out = Apply(p, h.steps[h.done - 1], true);
    if (out.result == UndoResult::Done) --h.done;
    EndIfReplaced(p, out);
    return out;
}

UndoOutcome RedoChange(DatafileContext& p) {
    HistoryState& h = p.history;
    if (h.done >= h.steps.size()) return UndoOutcome{};
    UndoOutcome out = Apply(p, h.steps[h.done], false);
    if (out.result == UndoResult::Done) ++h.done;
    EndIfReplaced(p, out);
    return out;
}

}  // namespace vora
