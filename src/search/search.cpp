#include "search/search.h"

#include <algorithm>

#include "datafile/datafile_lock.h"
#include "datafile/record_file.h"
#include "datafile/record_history.h"
#include "platform/files.h"
#include "program/program.h"
#include "record_view/record_screen.h"
#include "search/query.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/note_text.h"
#include "ui/pick_list.h"

namespace vora {

namespace {

constexpr int QueryInputWidth = 78;
constexpr size_t ReplaceRunBytes = 256 * 1024;  // matches gathered before they go into the journal

const std::string& FieldName(const Program& p, int f) {
    static const std::string none;
    return f >= 1 && f <= p.Fields.FieldCapacity ? p.Fields.At(f).Name : none;
}

int FieldWidth(const Program& p, int f) { return f >= 1 && f <= p.Fields.FieldCapacity ? p.Fields.At(f).Width : 0; }

// The replacement as stored: "_" is a blank, cut or filled to the field width.
std::string StoredReplacement(std::string text, int width) {
    std::replace(text.begin(), text.end(), '_', ' ');
    text.resize(static_cast<size_t>(std::max(width, 0)), ' ');
    return text;
}

void AskParameter(Program& p, int f) {
    std::string& param = p.Search.QueryParams[static_cast<size_t>(f)];
    std::string answer = param;
    MessageBox(p, FieldName(p, f) + " search parameters: ", answer, QueryInputWidth, BoxMode::Normal);
    param = answer;
}

void AskReplacement(Program& p, int f) {
    std::string& replacement = p.Search.ReplaceParams[static_cast<size_t>(f)];
    std::string answer = replacement;
    MessageBox(p, "Replace " + FieldName(p, f) + " with: ", answer, QueryInputWidth, BoxMode::Normal);
    if (answer.empty()) {
        replacement.clear();
        return;
    }
    replacement = StoredReplacement(answer, FieldWidth(p, f));
    p.Search.ReplaceState = ReplaceMode::Pending;
}

// The field list beside which the parameters (and replacements) are asked.
void QueryDialog(Program& p, bool withReplace) {
    const FieldTable& t = p.Fields;
    std::vector<std::string> names;
    int longest = 0;
    for (int f = 1; f <= t.FieldCount; ++f) {
        names.push_back(FieldName(p, f));
        longest = std::max(longest, static_cast<int>(names.back().size()));
    }
    const int col = std::max(5 - longest / 2, 2);
    const int height = std::min(t.FieldCount + 2, 12);
    const int width = std::max(longest + 4, 19);
    const uint8_t text = p.Settings.TextAttr;
    OpenWindow(p, 8, col, height, width, text, text, 1);
    WinTitle(p, 1, text, withReplace ? "Search/Replace " : "Search ");
    int picked = 1;
    for (;;) {
        const PickResult result = PickList(p, names, picked, p.Settings.HighlightAttr);
        const int choice = result.Item;
        if (!result.chosen() || choice > t.FieldCount) break;
        picked = choice;
        AskParameter(p, choice);
        if (withReplace) AskReplacement(p, choice);
    }
    CloseWindow(p);
}

// Closes the "Searching... " box however the search ends.
struct SearchingBox {
    Program& P;
    bool Open;
    SearchingBox(Program& prog, bool show) : P(prog), Open(show) {
        if (!Open) return;
        std::string answer;
        MessageBox(P, SearchingMessage(P.Search.QueryDescription), answer, 0, BoxMode::LeaveOpen);
        FlushScreen(P, false);
    }
    ~SearchingBox() {
        if (Open) CloseWindow(P);
    }
    SearchingBox(const SearchingBox&) = delete;
    SearchingBox& operator=(const SearchingBox&) = delete;
};

// However the pass ends, the state goes back to None.
struct ReplacePass {
    Program& P;
    explicit ReplacePass(Program& prog) : P(prog) {}
    ~ReplacePass() { P.Search.ReplaceState = ReplaceMode::None; }
    ReplacePass(const ReplacePass&) = delete;
    ReplacePass& operator=(const ReplacePass&) = delete;
};

// A non-empty replacement and where its field lies in a record.
struct PlacedReplacement {
    size_t Start;
    size_t Width;
    const std::string* Text;
};

// Found once for a pass, so that records are not walked field by field.
std::vector<PlacedReplacement> PlaceReplacements(const Program& p) {
    std::vector<PlacedReplacement> placed;
    size_t start = 0;
    int f = 0;
    for (const FieldDef& field : p.Fields.Fields()) {
        const size_t width = static_cast<size_t>(std::max(field.Width, 0));
        const std::string& rep = p.Search.ReplaceParams[static_cast<size_t>(++f)];
        if (!rep.empty()) placed.push_back({start, width, &rep});
        start += width;
    }
    return placed;
}

// The record with every non-empty replacement laid over its field: a "?"
// keeps the old character, everything else (the filling blanks too) overwrites.
void LayReplacements(const std::vector<PlacedReplacement>& placed, char* record, size_t size) {
    for (const PlacedReplacement& r : placed) {
        const std::string& rep = *r.Text;
        for (size_t i = 0; i < r.Width && i < rep.size() && r.Start + i < size; ++i)
            if (rep[i] != '?') record[r.Start + i] = rep[i];
    }
}

std::string ApplyReplacements(const std::vector<PlacedReplacement>& placed, std::string record) {
    LayReplacements(placed, record.data(), record.size());
    return record;
}

// What the user sees while a replace-all pass runs: record n under the
// searching box. Drawn only when the terminal would show it.
void ShowReplaceProgress(Program& p, int n) {
    p.Records.CurrentRecord = n;
    ReadCurrentRecord(p);
    SearchingBox box(p, true);
}

// What stops a replace pass before it writes: said in a note, since the
// pass then ends as a search would.
bool RefuseReplace(Program& p, StoreResult check) {
    switch (check) {
        case StoreResult::Stored: return false;
        case StoreResult::FileReplaced:
            NoteForNextKey(p, "Datafile replaced or removed by another user - replace stopped");
            return true;
        case StoreResult::TooManyRecords:
            NoteForNextKey(p, "More than 32,767 records - this datafile cannot be changed");
            return true;
        default:
            NoteForNextKey(p, "Disk space or Write error");
            if (p.Records.Failure) NoteFailure(p, *p.Records.Failure);
            return true;
    }
}

// Replaces every matching record after SearchPos, leaving SearchPos at the
// last match, and returns how many there were. Consecutive matches are
// stored together as a run (see PutRecordRun), and nothing is drawn that
// nobody would see.
int ReplaceEveryMatch(Program& p) {
    SearchState& s = p.Search;
    RecordState& r = p.Records;
    const size_t L = static_cast<size_t>(p.Fields.RecordLength);
    // One change, synced once: no other copy writes from the first match
    // read to the last run written.
    RecordRunBatch batch(p);
    if (RefuseReplace(p, batch.locked() ? CheckRecordFile(p) : StoreResult::WriteFailed)) return 0;
    // Every record is read afresh while the lock is held, so each run goes in
    // as read: no other copy changes a record before the pass has written it.
    ForgetCachedRecords(p);
    std::string read, run;  // the records of a run as they were, and replaced
    int runFirst = 0;
    int replaced = 0;
    auto store = [&] {
        if (!run.empty()) {
            batch.Add(runFirst, read, run);
            RecordRun(p, runFirst, read, run, r.NextRecordNumber, r.NextRecordNumber);  // for Ctrl-U
            replaced += static_cast<int>(run.size() / L);
        }
        read.clear();
        run.clear();
    };
    const std::vector<PlacedReplacement> placed = PlaceReplacements(p);
    // The records are read a run's worth at a time, each read counting them afresh.
    const int perRead = std::max(1, static_cast<int>(ReplaceRunBytes / std::max<size_t>(L, 1)));
    std::string block;
    int blockFirst = 0;
    for (int n = std::max(s.SearchPos + 1, 1); L > 0 && n < r.NextRecordNumber; ++n) {
        if (n >= blockFirst + static_cast<int>(block.size() / L)) {
            block = ReadStoredRecords(p, n, perRead);
            blockFirst = n;
        }
        if (block.empty()) break;
        const std::string_view record = std::string_view(block).substr(static_cast<size_t>(n - blockFirst) * L, L);
        if (!MatchRecord(p, record)) continue;
        if (n != runFirst + static_cast<int>(run.size() / L) || run.size() >= ReplaceRunBytes) store();
        if (run.empty()) runFirst = n;
        read.append(record);
        run.append(record);  // replaced where it lies in the run
        LayReplacements(placed, run.data() + run.size() - record.size(), record.size());
        s.SearchPos = n;
        if (FrameDue(p)) ShowReplaceProgress(p, n);
    }
    store();
    batch.Commit();
    return replaced;
}

// Shows each match and asks before replacing it; Esc ends the pass. The
// record is replaced as it was shown: when another copy changed it since,
// it is shown again as it is now and asked about again if it still matches.
// Returns how many were replaced.
int ConfirmEachMatch(Program& p) {
    SearchState& s = p.Search;
    RecordState& r = p.Records;
    int replaced = 0;
    FindNext(p);
    std::string question = "Replace ? (Y/n)";
    while (s.ReplaceState != ReplaceMode::None) {
        if (s.FoundRecord >= r.NextRecordNumber) break;  // no further match
        std::string answer = "Y";
        MessageBox(p, question, answer, 1, BoxMode::Capitals);
        question = "Replace ? (Y/n)";
        if (answer.empty()) break;
        if (answer == "Y") {
            const int n = s.FoundRecord;
            const std::string shown = r.StoredRecord;
            const StoreResult result = RewriteRecord(p, n, shown, ApplyReplacements(PlaceReplacements(p), shown));
            if (result == StoreResult::RecordChanged) {
                r.CurrentRecord = n;
                ReadCurrentRecord(p);
                if (r.CurrentRecord == n && MatchRecord(p, r.StoredRecord)) {
                    question = "Record " + std::to_string(n) + " was changed by another user - replace ? (Y/n)";
                    continue;
                }
            } else if (result == StoreResult::RecordGone) {
                NoteForNextKey(p, "Record " + std::to_string(n) + " was deleted by another user");
            } else if (result != StoreResult::Stored && RefuseReplace(p, result)) {
                break;
            }
            if (result == StoreResult::Stored) ++replaced;
        }
        FindNext(p);
    }
    return replaced;
}

std::string ReplacedNote(int count) {
    if (count == 0) return "No records replaced";
    return std::to_string(count) + (count == 1 ? " record replaced" : " records replaced");
}

}  // namespace

std::string SearchingMessage(const std::string& description) {
    std::string text = "Searching... " + description;
    if (text.size() >= SearchingTextMax) text = text.substr(0, SearchingTextMax) + "...";
    return text;
}

void EditQuery(Program& p, int mode) {
    SizeQuery(p);
    SearchState& s = p.Search;
    if (mode == QueryClear) {
        for (std::string& q : s.QueryParams) q.clear();
    } else if (mode == QueryDialogMode) {
        QueryDialog(p, false);
    } else if (mode == ReplaceDialog) {
        for (std::string& r : s.ReplaceParams) r.clear();
        s.ReplaceState = ReplaceMode::None;
        QueryDialog(p, true);
    } else if (mode >= 1 && mode <= p.Fields.FieldCount) {
        AskParameter(p, mode);
    }
    BuildClauseList(p);
}

SearchOutcome FindNext(Program& p) {
    SearchState& s = p.Search;
    RecordState& r = p.Records;
    if (!s.ClausesBuilt) EditQuery(p, QueryBuildOnly);
    bool wrapped = false;
    const bool fromFirst = s.SearchPos <= 0;
    {
        SearchingBox box(p, !s.ListRunning);
        if (++s.SearchPos >= r.NextRecordNumber) {
            // Past the last record: the next search starts again from record 1.
            s.SearchPos = 0;
            s.ReplaceState = ReplaceMode::None;
            wrapped = !fromFirst;
        }
        s.FoundRecord = 0;
        // The records are taken a cache block at a time; each block is
        // walked as far as the record count reaches.
        const size_t L = static_cast<size_t>(std::max(p.Fields.RecordLength, 0));
        for (int n = std::max(s.SearchPos, 1); s.FoundRecord == 0 && n < r.NextRecordNumber;) {
            const std::string_view block = PeekRecords(p, n);
            if (block.empty()) break;
            const int end = std::min(n + static_cast<int>(block.size() / L), r.NextRecordNumber);
            for (const char* record = block.data(); n < end; ++n, record += L) {
                if (MatchRecord(p, std::string_view(record, L))) {
                    s.FoundRecord = n;
                    break;
                }
            }
        }
        if (s.FoundRecord == 0) s.FoundRecord = r.NextRecordNumber;
        s.SearchPos = s.FoundRecord;
    }
    r.CurrentRecord = s.FoundRecord;
    ReadCurrentRecord(p);
    if (s.FoundRecord < r.NextRecordNumber) return wrapped ? SearchOutcome::FoundFromTop : SearchOutcome::Found;
    return fromFirst || wrapped ? SearchOutcome::NoMatch : SearchOutcome::NoFurtherMatch;
}

Next RunReplace(Program& p) {
    SearchState& s = p.Search;
    if (s.ReplaceState == ReplaceMode::None) {
        EditQuery(p, ReplaceDialog);
        if (s.ReplaceState == ReplaceMode::None) return Next::Stay;
    }
    if (s.ReplaceState == ReplaceMode::Pending) {
        std::string answer = "N";
        MessageBox(p, "Confirm each record before replacing ? (y/N)", answer, 1, BoxMode::Capitals);
        if (answer == "Y") {
            s.ReplaceState = ReplaceMode::ConfirmEach;
        } else if (answer == "N") {
            s.ReplaceState = ReplaceMode::ReplaceAll;
        } else {
            s.ReplaceState = ReplaceMode::None;
            if (answer.empty()) return Next::Stay;
        }
    }
    s.SearchPos = 0;
    if (s.ReplaceState == ReplaceMode::None) {
        FindNext(p);  // only the search: shows the first match
        return Next::TopOfLoop;
    }
    if (p.Records.ReadOnly) {
        NoteForNextKey(p, p.Settings.DatafileName + ".QBX cannot be written: nothing was replaced");
        return Next::TopOfLoop;
    }
    int replaced = 0;
    {
        ChangeStep step(p);  // the whole pass is one change for Ctrl-U
        ReplacePass pass(p);
        if (s.ReplaceState == ReplaceMode::ReplaceAll) {
            replaced = ReplaceEveryMatch(p);
            // The search past the last match ends the pass: it shows the
            // first match again when the last record matched, else the new record.
            FindNext(p);
        } else {
            replaced = ConfirmEachMatch(p);
        }
        const int changed = ChangedRecords(p);
        step.Name(changed == 1 ? "record # replaced" : std::to_string(changed) + " records replaced");
    }
    StatusNoteForNextKey(p, ReplacedNote(replaced));
    return Next::TopOfLoop;
}

void SetSearchCommand(Program& p) {
    p.Search.SearchPos = 0;
    EditQuery(p, p.Entry.CurrentField);
}

Next ClearSearchCommand(Program& p) {
    EditQuery(p, QueryClear);
    StatusNoteForNextKey(p, "Search cleared");
    return Next::Stay;
}

// F4 says on the status line when the search wrapped or found nothing;
// the note needs no key.
Next SearchCommand(Program& p) {
    switch (FindNext(p)) {
        case SearchOutcome::Found: break;
        case SearchOutcome::FoundFromTop: StatusNoteForNextKey(p, "Searched from the top"); break;
        case SearchOutcome::NoMatch: StatusNoteForNextKey(p, "No match"); break;
        case SearchOutcome::NoFurtherMatch: StatusNoteForNextKey(p, "No further match"); break;
    }
    return Next::TopOfLoop;
}

Next ReplaceCommand(Program& p) { return RunReplace(p); }

int QueryMenuItem(Program& p, int item, int& stayOn) {
    stayOn = 0;
    switch (item) {
        case 1: EditQuery(p, QueryDialogMode); return 0;
        case 2: EditQuery(p, QueryClear); return 0;
        case 3:
            EditQuery(p, ReplaceDialog);
            stayOn = 4;
            return 0;
        case 4: return p.Search.ReplaceState == ReplaceMode::Pending ? key::ShiftF3 : key::F4;
        default: return 0;
    }
}

}  // namespace vora
