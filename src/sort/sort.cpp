#include "sort/sort.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "calc/number_text.h"
#include "datafile/datafile_lock.h"
#include "datafile/design_switch.h"
#include "datafile/record_file.h"
#include "datafile/record_history.h"
#include "datafile/record_journal.h"
#include "dates/dates.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "program/program.h"
#include "record_view/field_entry.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/note_text.h"

namespace vora {
namespace {

// A number as it is written in messages: a leading blank when not negative.
std::string AsNumber(long long n) { return (n < 0 ? "" : " ") + std::to_string(n); }

// Where the windowed passes stand: the next window starts at offset + 1.
struct Passes {
    int Count;   // N
    int Window;  // W
    int Offset = 0;
    int Remaining;
    bool LastOfPass = false;

    Passes(int n, int w) : Count(n), Window(w), Remaining(n) {}
    bool Single() const { return Window >= Count; }

    // After a window is sorted: the next one half a window on, or the
    // start again once a pass has reached the end of the unfinished range
    // (whose last half window is then final).
    void Advance() {
        if (Single()) {
            Remaining = 0;
            return;
        }
        const int half = Window / 2;
        Offset += half;
        if (LastOfPass) {
            LastOfPass = false;
            Offset = 0;
        }
        if (Offset + Window >= Remaining) {
            Offset = Remaining - Window;
            Remaining -= half;
            LastOfPass = true;
        }
        Offset = std::max(Offset, 0);
    }
};

// One key of a window: its value, its first eight bytes (big-endian, so
// that comparing them compares the text's start), where its text is, and
// the record number it belongs to.
struct KeyEntry {
    double Value;
    uint64_t Prefix;
    uint32_t Key;
    int32_t Number;
};

// The keys of one window, their text side by side at one width.
struct KeyWindow {
    size_t Width = 0;
    std::string Text;
    std::vector<KeyEntry> Entries;
    std::vector<std::string> Dates;  // date keys are rearranged as strings first
};

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

uint64_t Prefix(std::string_view key) {
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i) v = v << 8 | (i < key.size() ? static_cast<uint8_t>(key[i]) : 0);
    return v;
}

void ReadWindow(Program& p, const std::vector<int>& order, int offset, int size, size_t start, size_t width,
                bool dateKeys, KeyWindow& w) {
    const auto count = static_cast<size_t>(size);
    w.Width = width;
    w.Text.assign(count * width, ' ');
    w.Entries.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const int n = order[static_cast<size_t>(offset) + 1 + i];
        const std::string_view record = PeekRecord(p, n);
        // A record that is gone (another copy of the program shortened the
        // file) sorts as blank.
        const std::string_view slice = start < record.size() ? record.substr(start, width) : std::string_view{};
        char* key = w.Text.data() + i * width;
        for (size_t k = 0; k < slice.size(); ++k) key[k] = Upper(slice[k]);
        w.Entries[i].Key = static_cast<uint32_t>(i);
        w.Entries[i].Number = n;
    }
    if (dateKeys) {
        w.Dates.resize(count);
        for (size_t i = 0; i < count; ++i) w.Dates[i].assign(w.Text, i * width, width);
        DateSortKey(p, w.Dates);
        w.Width = 0;
        for (const std::string& d : w.Dates) w.Width = std::max(w.Width, d.size());
        w.Text.assign(count * w.Width, ' ');
        for (size_t i = 0; i < count; ++i) w.Text.replace(i * w.Width, w.Dates[i].size(), w.Dates[i]);
    }
    for (size_t i = 0; i < count; ++i) {
        const std::string_view key(w.Text.data() + i * w.Width, w.Width);
        w.Entries[i].Value = static_cast<double>(NumericValue(key));
        w.Entries[i].Prefix = Prefix(key);
    }
}

// MustMoveBehind on two entries of the window.
bool Behind(const KeyEntry& a, const KeyEntry& b, const KeyWindow& w, bool ascending) {
    if (a.Value != b.Value) return ascending ? a.Value > b.Value : a.Value < b.Value;
    int c = a.Prefix == b.Prefix ? 0 : (a.Prefix < b.Prefix ? -1 : 1);
    if (c == 0 && w.Width > 8)
        c = std::memcmp(w.Text.data() + a.Key * w.Width + 8, w.Text.data() + b.Key * w.Width + 8, w.Width - 8);
    return ascending ? c > 0 : c < 0;
}

// Shell sort with the gaps 2^k - 1; `behind(a, b)`: a must move behind b.
template <class T, class MustGoBehind>
void ShellSort(std::vector<T>& e, MustGoBehind behind) {
    const int size = static_cast<int>(e.size());
    int p = 1;
    while (p <= size) p *= 2;
    for (int gap = (p - 1) / 2; gap > 0; gap = (gap - 1) / 2) {
        for (int i = 0; i + gap < size; ++i) {
            for (int j = i; j >= 0 && behind(e[static_cast<size_t>(j)], e[static_cast<size_t>(j + gap)]); j -= gap)
                std::swap(e[static_cast<size_t>(j)], e[static_cast<size_t>(j + gap)]);
        }
    }
}

// Each entry's place among the window's distinct keys, in ascending order
// of value and text; none when a value is not a number, which orders
// nothing. Behind compares exactly the value and then the text (and the
// value is the text's), so comparing places gives every comparison the
// outcome it would have. Equal keys are many in a sort (a name, a town):
// the distinct ones alone are sorted.
std::vector<uint32_t> KeyPlaces(const KeyWindow& w) {
    const std::vector<KeyEntry>& e = w.Entries;
    if (std::any_of(e.begin(), e.end(), [](const KeyEntry& k) { return std::isnan(k.Value); })) return {};
    std::unordered_map<std::string_view, uint32_t> ids;
    ids.reserve(e.size());
    std::vector<uint32_t> idOf(e.size()), firstOf;  // each entry's key, and the first entry of each key
    for (size_t i = 0; i < e.size(); ++i) {
        const std::string_view text(w.Text.data() + static_cast<size_t>(e[i].Key) * w.Width, w.Width);
        const auto [at, added] = ids.try_emplace(text, static_cast<uint32_t>(firstOf.size()));
        if (added) firstOf.push_back(static_cast<uint32_t>(i));
        idOf[i] = at->second;
    }
    std::vector<uint32_t> byKey(firstOf.size());
    std::iota(byKey.begin(), byKey.end(), 0u);
    std::sort(byKey.begin(), byKey.end(),
              [&](uint32_t a, uint32_t b) { return Behind(e[firstOf[b]], e[firstOf[a]], w, true); });
    std::vector<uint32_t> placeOf(firstOf.size());
    for (size_t k = 0; k < byKey.size(); ++k) placeOf[byKey[k]] = static_cast<uint32_t>(k);
    std::vector<uint32_t> places(e.size());
    for (size_t i = 0; i < e.size(); ++i) places[i] = placeOf[idOf[i]];
    return places;
}

void SortWindowKeys(KeyWindow& w, bool ascending) {
    std::vector<KeyEntry>& e = w.Entries;
    const std::vector<uint32_t> places = KeyPlaces(w);
    if (places.empty()) {
        ShellSort(e, [&](const KeyEntry& a, const KeyEntry& b) { return Behind(a, b, w, ascending); });
        return;
    }
    // The same moves on the places alone, then the entries in their order.
    struct Placed {
        uint32_t Place, Entry;
    };
    std::vector<Placed> placed(e.size());
    for (size_t i = 0; i < e.size(); ++i) placed[i] = {places[i], static_cast<uint32_t>(i)};
    ShellSort(placed, [ascending](const Placed& a, const Placed& b) {
        return ascending ? a.Place > b.Place : a.Place < b.Place;
    });
    std::vector<KeyEntry> sorted(e.size());
    for (size_t i = 0; i < e.size(); ++i) sorted[i] = e[placed[i].Entry];
    e.swap(sorted);
}

// Keys typed while the sort works; true when the last of them was Esc.
bool EscTyped(Program& p) {
    bool esc = false;
    while (p.Console->KeyWaiting()) {
        auto k = p.Console->ReadKey(0);
        if (!k) break;
        esc = k->First == key::Esc;
    }
    return esc;
}

// The progress box, closed on every way out.
struct ProgressBox {
    ProgressBox(Program& p, int count) : P(p), Head("Sorting" + AsNumber(count) + " records...") {
        std::string none;
        MessageBox(p, Head + " 0   percent done.  ", none, 0, BoxMode::LeaveOpen);
        FlushScreen(p, false);
    }
    ~ProgressBox() { CloseWindow(P); }
    void Show(int percent) {
        WinPut(P, 1, 1, Head + AsNumber(percent));
        if (FrameDue(P)) FlushScreen(P, false);
    }
    Program& P;
    std::string Head;
};

int FieldStart(const FieldTable& t, int field) {
    int start = 0;
    for (int i = 1; i < field; ++i) start += t.At(i).Width;
    return start;
}

constexpr size_t WriteBytes = 64 * 1024;
constexpr int64_t WritebackBytes = 1024 * 1024;

}  // namespace

bool MustMoveBehind(double aValue, std::string_view a, double bValue, std::string_view b, bool ascending) {
    if (ascending) return aValue > bValue || (aValue == bValue && a > b);
    return aValue < bValue || (aValue == bValue && a < b);
}

int SortWindow(int count, int keyLength, size_t budget) {
    const size_t length = static_cast<size_t>(std::max(keyLength, 1));
    if (count < 1) return 0;
    if (budget / length >= static_cast<size_t>(count)) return count;
    const int fit = std::max(static_cast<int>(budget / length) - 1, MinSortWindow);
    const int chunks = (count + fit - 1) / fit;
    const int window = (count + chunks - 1) / chunks;
    return std::max(window, std::min(MinSortWindow, count));
}

int SortSteps(int count, int window) {
    if (count < 2 || window < 1) return 0;
    Passes passes(count, window);
    int steps = 0;
    while (passes.Remaining > 0) {
        ++steps;
        passes.Advance();
    }
    return steps;
}

SortResult SortOrder(Program& p, std::vector<int>& order, int field, int direction, bool dateKeys) {
    const FieldTable& t = p.Fields;
    const int count = static_cast<int>(order.size()) - 1;
    if (count < 2 || field < 1 || field > t.FieldCount) return SortResult::Unchanged;
    const size_t start = static_cast<size_t>(FieldStart(t, field));
    const size_t width = static_cast<size_t>(std::max(t.At(field).Width, 0));
    // Each key also costs its entry.
    const int keyCost = static_cast<int>(width + sizeof(KeyEntry));
    const int windowSize = SortWindow(count, keyCost, p.Sort.MemoryBudget);
    const int steps = SortSteps(count, windowSize);
    const bool ascending = direction != 0;

    ProgressBox box(p, count);
    Passes passes(count, windowSize);
    KeyWindow w;
    int done = 0;
    while (passes.Remaining > 0) {
        ReadWindow(p, order, passes.Offset, windowSize, start, width, dateKeys, w);
        SortWindowKeys(w, ascending);
        for (int i = 0; i < windowSize; ++i)
            order[static_cast<size_t>(passes.Offset + 1 + i)] = w.Entries[static_cast<size_t>(i)].Number;
        const bool single = passes.Single();
        passes.Advance();
        if (!single && EscTyped(p)) return SortResult::Stopped;
        ++done;
        box.Show(static_cast<int>(100LL * done / std::max(steps, 1)));
    }
    return SortResult::Sorted;
}

ApplyResult ApplyOrder(Program& p, const std::vector<int>& order) {
    RecordState& r = p.Records;
    const std::string base = p.Settings.DatafileName;
    const int64_t L = p.Fields.RecordLength;
    if (L <= 0) return ApplyResult::Unchanged;
    if (r.ReadOnly) return ApplyResult::ReadOnly;
    // Held until the sorted file has replaced this one: a copy saving
    // meanwhile waits, then finds the file replaced and says so, where its
    // record would have gone into the file left behind.
    DatafileHold hold(p);
    if (!hold.ok()) return ApplyResult::ReadOnly;
    // Only the file that has the name, in the layout on disk, is sorted:
    // another copy may have restructured or sorted it since it was opened.
    if (!DatafileInPlace(p)) return ApplyResult::FileReplaced;
    // A rewrite left in the journal belongs to the old file: it is finished
    // there first, so that it is never replayed over the new one.
    ReplayJournal(r.File, JournalPath(base), static_cast<int>(L));
    const int stored = CountRecords(p) - 1;
    const int count = static_cast<int>(order.size()) - 1;

    // Every stored record must be named at most once, or one would be lost.
    std::vector<char> named(static_cast<size_t>(stored) + 1, 0);
    bool moved = false;
    for (int i = 1; i <= count; ++i) {
        const int n = order[static_cast<size_t>(i)];
        if (n < 1 || n > stored || named[static_cast<size_t>(n)])
            throw platform::IoError("sort", r.File.path(), "the records changed while they were sorted");
        named[static_cast<size_t>(n)] = 1;
        moved = moved || n != i;
    }
    if (!moved) return ApplyResult::Unchanged;

    FinishDesignSwitch(base);
    const std::string beside = BesidePath(base, FileOfDatafile::Records);
    try {
        platform::File out(beside, platform::File::Mode::CreateNew);
        out.TakeModeOf(r.File.path());
        std::string buffer;
        buffer.reserve(WriteBytes + static_cast<size_t>(L));
        int64_t written = 0, started = 0;
        auto flush = [&] {
            out.WriteAt(written, buffer.data(), buffer.size());
            written += static_cast<int64_t>(buffer.size());
            buffer.clear();
            // Put on the disk while the rest is written, so the sync waits less.
            if (written - started >= WritebackBytes) {
                out.StartWriteback(started, written - started);
                started = written;
            }
        };
        // Records that fit the budget are read in one go; others one by one.
        // Not filled first: the read fills it.
        std::unique_ptr<char[]> whole;
        if (stored > 0 && static_cast<uint64_t>(stored) * static_cast<uint64_t>(L) <= p.Sort.MemoryBudget) {
            const size_t bytes = static_cast<size_t>(stored) * static_cast<size_t>(L);
            whole.reset(new char[bytes]);
            platform::PopulatePages(whole.get(), bytes);  // one call, not a fault a page
            if (r.File.ReadAt(0, whole.get(), bytes) != bytes)
                throw platform::IoError("read", r.File.path(), "it ends short", EIO);
        }
        auto copy = [&](int n) {
            const size_t at = buffer.size();
            const int64_t from = (n - 1) * L;
            if (whole) {
                buffer.append(whole.get() + from, static_cast<size_t>(L));
            } else {
                buffer.resize(at + static_cast<size_t>(L));
                if (r.File.ReadAt(from, buffer.data() + at, static_cast<size_t>(L)) != static_cast<size_t>(L))
                    throw platform::IoError("read", r.File.path(), "it ends short", EIO);
            }
            if (buffer.size() >= WriteBytes) flush();
        };
        for (int i = 1; i <= count; ++i) copy(order[static_cast<size_t>(i)]);
        for (int n = 1; n <= stored; ++n)
            if (!named[static_cast<size_t>(n)]) copy(n);
        flush();
        out.DataSync();  // a new file: its bytes and size are what counts
        out.Close();
        CommitDesignSwitch(base);
    } catch (const platform::IoError&) {
        // Before the marker the old file stands; after it the next opening
        // finishes the switch.
        if (!platform::PathExists(SwitchMarkerPath(base))) DiscardBesideFiles(base);
        throw;
    }
    return ApplyResult::Applied;
}

Next SortDatafileCommand(Program& p) {
    RecomputeListMarks(p);
    std::string answer = "N";
    MessageBox(p, "Warning ! File will be permanently sorted, Continue ? (y/N)", answer, 1, BoxMode::Capitals);
    // The record on screen is not carried over the reopening unless saved.
    if (answer != "Y" || !AskSaveBeforeLeaving(p)) {
        PlaceFieldCursor(p);
        return Next::Stay;
    }
    try {
        // From the first read to the switch no other copy writes.
        DatafileHold hold(p);
        ApplyResult result = ApplyResult::ReadOnly;
        if (!p.Records.ReadOnly && hold.ok()) {
            result = CheckRecordFile(p) == StoreResult::FileReplaced ? ApplyResult::FileReplaced : ApplyResult::Applied;
        }
        if (result == ApplyResult::Applied) {
            // The keys are read from the file as it is now: records read
            // before the lock may have been changed by another copy since.
            p.Records.Cache.First = p.Records.Cache.Last = 0;
            InitOrder(p, CountRecords(p) - 1);
            // Sorting takes the sort field chosen for reports (F6, "Define report")
            // and the active direction, as a report does, so the two agree.
            p.Report.ActiveSort.Field = p.Report.ChosenSort.Field;
            const SortSetting& sort = p.Report.ActiveSort;
            SortOrder(p, p.Records.Order, sort.Field, sort.Ascending ? 1 : 0, IsDateField(p.Fields, sort.Field));
            result = ApplyOrder(p, p.Records.Order);
        }
        if (result == ApplyResult::ReadOnly || result == ApplyResult::FileReplaced) {
            NoteForNextKey(p, result == ApplyResult::ReadOnly
                                  ? p.Settings.DatafileName + ".QBX cannot be written: nothing was sorted"
                                  : "Datafile replaced or removed by another user - datafile not sorted");
            PlaceFieldCursor(p);
            return Next::Stay;
        }
    } catch (const platform::IoError& e) {
        // The RecordFile is as it was (or, past the switch marker, wholly
        // sorted once it is opened again). The opening menu alone would not
        // say why the datafile was closed.
        ClearScreen(p, p.Settings.TextAttr);
        NoteForNextKey(p, "Disk/File Error while sorting");
        NoteFailure(p, e);
        return Next::OpeningMenu;
    }
    EndHistory(p, "the datafile was sorted");  // no record is where the history has it
    ClearScreen(p, p.Settings.TextAttr);
    return Next::OpenOther;
}

}  // namespace vora
