#include "sort/sort.h"

#include <algorithm>
#include <cerrno>
#include <numeric>
#include <string>

#include "app/program.h"
#include "calc/number_text.h"
#include "datafile/design_switch.h"
#include "datafile/record_file.h"
#include "datafile/record_journal.h"
#include "dates/dates.h"
#include "entry/data_entry.h"
#include "platform/files.h"
#include "ui/message_box.h"

namespace vora {
namespace {

// A number as it is written in messages: a leading blank when not negative.
std::string AsNumber(long long n) { return (n < 0 ? "" : " ") + std::to_string(n); }

// Where the windowed passes stand: the next window starts at offset + 1.
struct Passes {
    int count;   // N
    int window;  // W
    int offset = 0;
    int remaining;
    bool lastOfPass = false;

    Passes(int n, int w) : count(n), window(w), remaining(n) {}
    bool Single() const { return window >= count; }

    // After a window is sorted: the next one half a window on, or the
    // start again once a pass has reached the end of the unfinished range
    // (whose last half window is then final).
    void Advance() {
        if (Single()) {
            remaining = 0;
            return;
        }
        const int half = window / 2;
        offset += half;
        if (lastOfPass) {
            lastOfPass = false;
            offset = 0;
        }
        if (offset + window >= remaining) {
            offset = remaining - window;
            remaining -= half;
            lastOfPass = true;
        }
        offset = std::max(offset, 0);
    }
};

// The keys of one window and the record numbers they belong to.
struct KeyWindow {
    std::vector<std::string> keys;
    std::vector<long double> values;
    std::vector<int> numbers;
    std::vector<int> index;  // the window's sorted order, into the arrays above
};

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

void ReadWindow(Program& p, const std::vector<int>& order, int offset, int size, size_t start, size_t width,
                bool dateKeys, KeyWindow& w) {
    w.keys.resize(static_cast<size_t>(size));
    w.values.resize(static_cast<size_t>(size));
    w.numbers.resize(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
        const int n = order[static_cast<size_t>(offset + 1 + i)];
        const std::string_view record = PeekRecord(p, n);
        std::string& key = w.keys[static_cast<size_t>(i)];
        // A record that is gone (another copy of the program shortened the
        // file) sorts as blank.
        key.assign(start < record.size() ? record.substr(start, width) : std::string_view{});
        key.resize(width, ' ');
        for (char& c : key) c = Upper(c);
        w.numbers[static_cast<size_t>(i)] = n;
    }
    if (dateKeys) DateSortKey(p, w.keys);
    for (int i = 0; i < size; ++i) w.values[static_cast<size_t>(i)] = NumericValue(w.keys[static_cast<size_t>(i)]);
}

// Shell sort with the gaps 2^k - 1, on the window's index.
void SortWindowKeys(KeyWindow& w, bool ascending) {
    const int size = static_cast<int>(w.keys.size());
    w.index.resize(static_cast<size_t>(size));
    std::iota(w.index.begin(), w.index.end(), 0);
    auto behind = [&](int a, int b) {
        const auto ia = static_cast<size_t>(w.index[static_cast<size_t>(a)]);
        const auto ib = static_cast<size_t>(w.index[static_cast<size_t>(b)]);
        return MustMoveBehind(w.values[ia], w.keys[ia], w.values[ib], w.keys[ib], ascending);
    };
    int p = 1;
    while (p <= size) p *= 2;
    for (int gap = (p - 1) / 2; gap > 0; gap = (gap - 1) / 2) {
        for (int i = 0; i + gap < size; ++i) {
            for (int j = i; j >= 0 && behind(j, j + gap); j -= gap)
                std::swap(w.index[static_cast<size_t>(j)], w.index[static_cast<size_t>(j + gap)]);
        }
    }
}

// Keys typed while the sort works; true when the last of them was Esc.
bool EscTyped(Program& p) {
    bool esc = false;
    while (p.console->KeyWaiting()) {
        auto k = p.console->ReadKey(0);
        if (!k) break;
        esc = k->first == key::Esc;
    }
    return esc;
}

// The progress box, closed on every way out.
struct ProgressBox {
    ProgressBox(Program& p, int count) : p(p), head("Sorting" + AsNumber(count) + " records...") {
        std::string none;
        MessageBox(p, head + " 0   percent done.  ", none, 0, BoxMode::LeaveOpen);
        FlushScreen(p, false);
    }
    ~ProgressBox() { CloseWindow(p); }
    void Show(int percent) {
        WinPut(p, 1, 1, head + AsNumber(percent));
        if (FrameDue(p)) FlushScreen(p, false);
    }
    Program& p;
    std::string head;
};

int FieldStart(const FieldTable& t, int field) {
    int start = 0;
    for (int i = 1; i < field; ++i) start += t.width[static_cast<size_t>(i)];
    return start;
}

constexpr size_t kWriteBytes = 64 * 1024;

}  // namespace

bool MustMoveBehind(long double aValue, std::string_view a, long double bValue, std::string_view b, bool ascending) {
    if (ascending) return aValue > bValue || (aValue == bValue && a > b);
    return aValue < bValue || (aValue == bValue && a < b);
}

int SortWindow(int count, int keyLength, size_t budget) {
    const size_t length = static_cast<size_t>(std::max(keyLength, 1));
    if (count < 1) return 0;
    if (budget / length >= static_cast<size_t>(count)) return count;
    const int fit = std::max(static_cast<int>(budget / length) - 1, kMinSortWindow);
    const int chunks = (count + fit - 1) / fit;
    const int window = (count + chunks - 1) / chunks;
    return std::max(window, std::min(kMinSortWindow, count));
}

int SortSteps(int count, int window) {
    if (count < 2 || window < 1) return 0;
    Passes passes(count, window);
    int steps = 0;
    while (passes.remaining > 0) {
        ++steps;
        passes.Advance();
    }
    return steps;
}

SortResult SortOrder(Program& p, std::vector<int>& order, int field, int direction, bool dateKeys) {
    const FieldTable& t = p.fields;
    const int count = static_cast<int>(order.size()) - 1;
    if (count < 2 || field < 1 || field > t.FieldCount) return SortResult::Unchanged;
    const size_t start = static_cast<size_t>(FieldStart(t, field));
    const size_t width = static_cast<size_t>(std::max(t.width[static_cast<size_t>(field)], 0));
    // Each key also costs its number and its value.
    const int keyCost = static_cast<int>(width + sizeof(long double) + 2 * sizeof(int));
    const int windowSize = SortWindow(count, keyCost, p.sort.KeyBudget);
    const int steps = SortSteps(count, windowSize);
    const bool ascending = direction != 0;

    ProgressBox box(p, count);
    Passes passes(count, windowSize);
    KeyWindow w;
    int done = 0;
    while (passes.remaining > 0) {
        ReadWindow(p, order, passes.offset, windowSize, start, width, dateKeys, w);
        SortWindowKeys(w, ascending);
        for (int i = 0; i < windowSize; ++i)
            order[static_cast<size_t>(passes.offset + 1 + i)] = w.numbers[static_cast<size_t>(w.index[static_cast<size_t>(i)])];
        const bool single = passes.Single();
        passes.Advance();
        if (!single && EscTyped(p)) return SortResult::Stopped;
        ++done;
        box.Show(static_cast<int>(100LL * done / std::max(steps, 1)));
    }
    return SortResult::Sorted;
}

bool ApplyOrder(Program& p, const std::vector<int>& order) {
    RecordState& r = p.records;
    const std::string base = p.settings.DatafileName;
    const int64_t L = p.fields.RecordLength;
    if (L <= 0) return false;
    // A rewrite left in the journal belongs to the old file: it is finished
    // there first, so that it is never replayed over the new one.
    ReplayJournal(r.file, JournalPath(base));
    const int stored = CountRecords(p) - 1;
    const int count = static_cast<int>(order.size()) - 1;

    // Every stored record must be named at most once, or one would be lost.
    std::vector<char> named(static_cast<size_t>(stored) + 1, 0);
    bool moved = false;
    for (int i = 1; i <= count; ++i) {
        const int n = order[static_cast<size_t>(i)];
        if (n < 1 || n > stored || named[static_cast<size_t>(n)])
            throw platform::IoError("the records changed while they were sorted");
        named[static_cast<size_t>(n)] = 1;
        moved = moved || n != i;
    }
    if (!moved) return false;

    FinishDesignSwitch(base);
    const std::string beside = BesidePath(base, DatafilePart::Records);
    try {
        platform::File out(beside, platform::File::Mode::CreateReadWrite);
        std::string buffer;
        buffer.reserve(kWriteBytes + static_cast<size_t>(L));
        int64_t written = 0;
        auto flush = [&] {
            out.WriteAt(written, buffer.data(), buffer.size());
            written += static_cast<int64_t>(buffer.size());
            buffer.clear();
        };
        auto copy = [&](int n) {
            const size_t at = buffer.size();
            buffer.resize(at + static_cast<size_t>(L));
            if (r.file.ReadAt((n - 1) * L, buffer.data() + at, static_cast<size_t>(L)) != static_cast<size_t>(L))
                throw platform::IoError("short read", EIO);
            if (buffer.size() >= kWriteBytes) flush();
        };
        for (int i = 1; i <= count; ++i) copy(order[static_cast<size_t>(i)]);
        for (int n = 1; n <= stored; ++n)
            if (!named[static_cast<size_t>(n)]) copy(n);
        flush();
        out.Sync();
        out.Close();
        CommitDesignSwitch(base);
    } catch (const platform::IoError&) {
        // Before the marker the old file stands; after it the next opening
        // finishes the switch.
        if (!platform::PathExists(SwitchMarkerPath(base))) DiscardBesideFiles(base);
        throw;
    }
    return true;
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
        InitOrder(p, CountRecords(p) - 1);
        const int field = p.sort.SortField;
        SortOrder(p, p.records.order, field, p.sort.SortDirection, IsDateField(p.fields, field));
        ApplyOrder(p, p.records.order);
    } catch (const platform::IoError&) {
        // The RecordFile is as it was (or, past the switch marker, wholly
        // sorted once it is opened again).
        ClearScreen(p, p.settings.TextAttr);
        return Next::OpeningMenu;
    }
    ClearScreen(p, p.settings.TextAttr);
    return Next::OpenOther;
}

}  // namespace vora
