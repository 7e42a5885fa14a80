// Each operation that writes a datafile, with the power cut after every file
// operation it makes: bytes written since a file's last sync lost or kept
// (the last write maybe cut at a sector), names changed since the last sync
// of the directory lost or kept. What the disk then holds must open as the
// records before the operation or as the records after it (or, for one made
// of steps, as a step left them), never a mix, a loss or garbage; and once
// the operation is done, what it wrote must survive a power cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>

#include "app/startup.h"
#include "datafile/record_file.h"
#include "datafile/record_journal.h"
#include "designer/designer.h"
#include "designer/save_design.h"
#include "integrity_fixture.h"
#include "interchange/batch.h"
#include "opened_datafile.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "program/program.h"
#include "support/file_faults.h"
#include "support/headless_program.h"
#include "support/power_cut.h"
#include "ui/screen/screen.h"

namespace vora::integrity {
namespace {

namespace fs = std::filesystem;
using testing::PowerCut;
using testing::PowerCutRecording;

// ---- The datafile T the operations start from ----

std::vector<std::string> Numbered(int count) {
    std::vector<std::string> records;
    for (int i = 1; i <= count; ++i) records.push_back(Record(i));
    return records;
}

using Macros = std::vector<std::pair<int, std::string>>;  // hot key code and keys

void WriteT(const std::vector<std::string>& records, const Macros& macros = {}) {
    std::string screen = "3500,\"T\",1,30,2\r\n\"NAME:\",10,3,5,\"\"\r\n\"CITY:\",10,4,5,\"\"\r\n";
    for (const auto& [code, keys] : macros) screen += std::string(1, '\0') + static_cast<char>(code) + keys + "\r\n";
    std::ofstream(fs::path("T.SCR"), std::ios::binary) << screen << "\x1A";
    std::ofstream qbx(fs::path("T.QBX"), std::ios::binary);
    for (const std::string& r : records) qbx << r;
}

Opened OpenedT(std::vector<std::string> records, Macros macros = {}) {
    return {true, {"NAME:", "CITY:"}, std::move(records), std::move(macros)};
}

std::string InTown(const std::string& record) { return record.substr(0, 10) + Field("TOWN"); }

// ---- Running an operation with the recording started just before it ----

using Begin = std::function<void()>;

// The datafile T opened in a fresh program, for an operation called directly.
struct OpenT {
    testing::HeadlessProgram H;
    bool Opened = false;
    OpenT() {
        H.StartProgram("");
        InitWindowing(*H.P);
        H.P->Settings.DatafileName = "T";
        Opened = OpenDatafile(*H.P);
        EXPECT_TRUE(Opened) << "T does not open";
    }
    ~OpenT() { CloseAllFiles(*H.P); }
};

// Stores record n with `city` as its city, as a save from the screen does;
// with `beginFirst` the recording starts before T is opened.
bool SaveRecord(const Begin& begin, int n, const std::string& city = "TOWN", bool beginFirst = false) {
    if (beginFirst) begin();
    OpenT t;
    if (!t.Opened) return false;
    Program& p = *t.H.P;
    p.Records.CurrentRecord = n;
    LoadCurrentRecord(p);
    SplitStoredRecord(p);
    p.Fields.At(2).Value = Field(city);
    if (!beginFirst) begin();
    return StoreRecord(p) == StoreResult::Stored;
}

// Saves T's design with the city 15 wide instead of 10: every record is rewritten.
bool WidenCity(const Begin& begin) {
    testing::HeadlessProgram h;
    h.StartProgram("");
    InitWindowing(*h.P);
    if (!LoadDesign(*h.P, "T.SCR")) return false;
    h.P->Fields.At(2).Width = 15;
    begin();
    return SaveDesign(*h.P, "T.SCR");
}

// The program on T with `keys`, the recording started once it first waits
// for a key (the datafile open and shown), or with `beginFirst` before it starts.
bool RunKeys(const Begin& begin, const char* keys, bool beginFirst = false) {
    testing::HeadlessProgram h;
    h.StartProgram(keys);
    if (beginFirst) begin();
    bool begun = beginFirst;
    h.Console->OnWait([&](const platform::Frame&) {
        if (!begun) begin();
        begun = true;
    });
    try {
        RunProgram(*h.P, "T");
    } catch (const platform::ScriptEnded&) {
    }
    return begun;
}

// Rewrites every record of T as `records` through the journal, which stays
// behind (its removal fails), as a rewrite cut off at its end leaves it.
void LeaveJournal(const std::vector<std::string>& records) {
    platform::File file("T.QBX", platform::File::Mode::ReadWrite);
    std::string bytes;
    for (const std::string& r : records) bytes += r;
    platform::ClearFaults();
    platform::InjectFault(platform::FileOp::Remove, 1, EIO, false);
    try {
        RewriteStored(file, JournalPath("T"), 0, bytes, RecordLength);
    } catch (const platform::IoError&) {
    }
    platform::ClearFaults();
    EXPECT_TRUE(fs::exists("T.QBJ")) << "no journal was left";
}

// `vora --import IN.TXT T`, T not there yet.
bool ImportNewT(const Begin& begin) {
    std::istringstream in;
    std::ostringstream err;
    begin();
    return ImportCommandLine("IN.TXT", "T", false, in, err) == 0;
}

void WriteIn() { std::ofstream("IN.TXT", std::ios::binary) << "a1,b1\r\na2,b2\r\na3,b3\r\n"; }
const char* const ReplaceCities = "{S-F3}{Down}{Enter}{Enter}TOWN{Enter}{Esc}N{Enter}";

struct Operation {
    const char* Name;
    std::function<void()> Setup;              // T before it, in the current directory
    Opened Old;                               // T as it opens then
    std::function<bool(const Begin&)> Run;    // false when it said it failed (or was never reached)
    Opened Done;                              // T as it leaves it
    std::vector<Opened> Between = {};         // states of T it passes through, for one made of steps
};

std::vector<Operation> Operations() {
    const std::vector<std::string> many = Numbered(210);
    const auto writeMany = [many] { WriteT(many); };
    auto savedAcross = many;
    savedAcross[204] = InTown(savedAcross[204]);  // record 205 lies on both sides of offset 4096
    auto savedWithin = many;
    savedWithin[2] = InTown(savedWithin[2]);
    auto appended = Numbered(25);
    appended.push_back(Field("NEW") + Field(""));  // record 26 lies on both sides of offset 512
    std::vector<std::string> replaced;
    for (const std::string& r : many) replaced.push_back(InTown(r));
    auto replacedThenSaved = replaced;
    replacedThenSaved[2] = Field("NAME3") + Field("RIVER");
    // Deleting record 2 moves the last record into its place, then blanks the last.
    auto deleted = many;
    deleted[1] = many.back();
    auto movedNotBlanked = deleted;
    deleted.pop_back();
    auto unsorted = many;
    std::reverse(unsorted.begin(), unsorted.end());
    std::rotate(unsorted.begin(), unsorted.begin() + 70, unsorted.end());
    auto sorted = many;
    std::sort(sorted.begin(), sorted.end());
    // The lines of IN.TXT after T's 203 records (the 204th lies on both sides of offset 4096).
    const auto importedAfter = [](int lines) {
        auto records = Numbered(203);
        for (int i = 1; i <= lines; ++i)
            records.push_back(Field("a" + std::to_string(i)) + Field("b" + std::to_string(i)));
        return records;
    };
    std::vector<std::string> widened;
    for (const std::string& r : many) widened.push_back(r + std::string(5, ' '));
    return {
        {"a record save across a page", writeMany, OpenedT(many), [](const Begin& b) { return SaveRecord(b, 205); },
         OpenedT(savedAcross)},
        {"a record save within a page", writeMany, OpenedT(many), [](const Begin& b) { return SaveRecord(b, 3); },
         OpenedT(savedWithin)},
        {"an append (F5, F1)", [] { WriteT(Numbered(25)); }, OpenedT(Numbered(25)),
         [](const Begin& b) { return RunKeys(b, "{F5}NEW{F1}"); }, OpenedT(appended)},
        {"the first record of a new datafile", [] { WriteT({}); std::filesystem::remove("T.QBX"); }, OpenedT({}),
         [](const Begin& b) { return RunKeys(b, "{F5}NEW{F1}", true); }, OpenedT({Field("NEW") + Field("")})},
        {"a replace pass (Shift-F3)", writeMany, OpenedT(many),
         [](const Begin& b) { return RunKeys(b, ReplaceCities); }, OpenedT(replaced)},
        {"a delete (Ctrl-F5)", writeMany, OpenedT(many),
         [](const Begin& b) { return RunKeys(b, "{PgDn}{PgDn}{C-F5}Y{Enter}"); }, OpenedT(deleted),
         {OpenedT(movedNotBlanked)}},
        {"a sort (Alt-F8)", [unsorted] { WriteT(unsorted); }, OpenedT(unsorted),
         [](const Begin& b) { return RunKeys(b, "{F6}{A-F8}y{Enter}"); }, OpenedT(sorted)},
        {"a design save that widens a field", writeMany, OpenedT(many), WidenCity, OpenedT(widened)},
        // The journal of a rewrite, once removed, must stay removed: else it
        // puts its bytes back over the record saved later.
        {"a replace pass, then a record save within its run", writeMany, OpenedT(many),
         [](const Begin& b) { return RunKeys(b, ReplaceCities) && SaveRecord([] {}, 3, "RIVER"); },
         OpenedT(replacedThenSaved), {OpenedT(replaced)}},
        {"an opening that finishes a journal, then a record save within it",
         [many, replaced] { WriteT(many); LeaveJournal(replaced); }, OpenedT(replaced),
         [](const Begin& b) { return SaveRecord(b, 3, "RIVER", true); }, OpenedT(replacedThenSaved)},
        {"an import into the open datafile (Shift-F5)", [] { WriteT(Numbered(203)); WriteIn(); },
         OpenedT(Numbered(203)), [](const Begin& b) { return RunKeys(b, "{S-F5}IN.TXT{Enter}n{Enter}{Enter}"); },
         OpenedT(importedAfter(3)), {OpenedT(importedAfter(1)), OpenedT(importedAfter(2))}},
        {"storing a macro (Ctrl-F9)", [many] { WriteT(many, {{16, "q1"}}); }, OpenedT(many, {{16, "q1"}}),
         [](const Begin& b) { return RunKeys(b, "{C-F9}{A-N}desc{Enter}k{C-F9}"); },
         OpenedT(many, {{16, "q1"}, {49, "k"}})},
        {"vora --import into a new datafile", WriteIn,
         Opened{}, ImportNewT, Opened{true, {"F1:", "F2:"}, {"a1b1", "a2b2", "a3b3"}, {}}},
    };
}

// Where `o` first differs from `expected`, for a failure message.
std::string FirstDifference(const Opened& o, const Opened& expected) {
    if (!o.Opens || !expected.Opens || o.Fields != expected.Fields) return Describe(o);
    for (size_t i = 0; i < std::max(o.Records.size(), expected.Records.size()); ++i) {
        const std::string a = i < o.Records.size() ? "[" + o.Records[i] + "]" : "missing";
        const std::string b = i < expected.Records.size() ? "[" + expected.Records[i] + "]" : "none";
        if (a != b) return "record " + std::to_string(i + 1) + " is " + a + ", not " + b;
    }
    return "the same";
}

// Work files of T that opening it must settle: none may stay.
std::string Leftovers() {
    std::string found;
    for (const auto& e : fs::directory_iterator(".")) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with("T.")) continue;
        for (const char* ending : {".vora-new", ".SW$", ".QB$", ".SC$", ".CA$", ".QBJ"})
            if (name.ends_with(ending)) found += " " + name;
    }
    return found;
}

// Runs `op` once, recording it, then opens what each power cut leaves.
void CheckPowerCuts(const Operation& op) {
    testing::TempTree tree;
    tree.Dir("data");
    tree.Dir("spare");
    tree.Enter("data");
    op.Setup();

    std::optional<PowerCutRecording> recording;
    const bool said = op.Run([&] {
        recording.emplace(tree.Path("data"), tree.Path("spare"));
        recording->Start();
    });
    ASSERT_TRUE(recording) << "the operation was never reached";
    recording->Stop();
    tree.Enter("data");
    ASSERT_EQ(recording->Problem(), "") << recording->Log();
    ASSERT_TRUE(said) << "the operation failed";

    int failures = 0;
    auto check = [&failures](bool ok, const std::string& what) {
        if (ok) return;
        ADD_FAILURE() << what;
        ++failures;
    };
    // What each distinct disk opens as; several cuts leave the same files.
    std::map<PowerCutRecording::Files, Opened> seen;
    int olds = 0, dones = 0;
    const std::vector<PowerCut> cuts = recording->Cuts();
    for (const PowerCut& cut : cuts) {
        const PowerCutRecording::Files files = recording->After(cut);
        auto it = seen.find(files);
        if (it == seen.end()) {
            recording->LayOut(files);
            Opened first = Open("T");
            const std::string left = Leftovers();
            // Whatever the opening put right stays right.
            const Opened again = Open("T");
            // (Work files of a datafile that does not open wait for the one that will.)
            check(left.empty() || !first.Opens, cut.Describe() + ": left after opening:" + left + "\n" +
                                                      recording->Log());
            check(again == first, cut.Describe() + ": opened again, it differs: " + FirstDifference(again, first) +
                                      "\n" + recording->Log());
            if (first == op.Old) ++olds;
            if (first == op.Done) ++dones;
            it = seen.emplace(files, std::move(first)).first;
        }
        const Opened& o = it->second;
        auto what = [&] {
            return cut.Describe() + "\n  against the old records: " + FirstDifference(o, op.Old) +
                   "\n  against the new records: " + FirstDifference(o, op.Done) + "\n" + recording->Log();
        };
        const bool passedThrough = std::find(op.Between.begin(), op.Between.end(), o) != op.Between.end();
        if (!(o == op.Old || o == op.Done || passedThrough)) check(false, what());
        // Done and said so: a power cut now must not lose it.
        if (cut.After == recording->Operations() && o != op.Done) check(false, "done, yet lost: " + what());
        if (failures > 0) return;
    }
    EXPECT_GT(olds, 0) << "no power cut left the old records";
    std::printf("%s: %zu file operations, %zu power cuts, %zu distinct disks (%d old, %d new)\n", op.Name,
                recording->Operations(), cuts.size(), seen.size(), olds, dones);
}

TEST(PowerCut, EveryOperationLeavesTheOldRecordsOrTheNewAndTheNewOnceDone) {
    for (const Operation& op : Operations()) {
        SCOPED_TRACE(op.Name);
        CheckPowerCuts(op);
    }
}

}  // namespace
}  // namespace vora::integrity

namespace vora::integrity {
namespace {

// A rename moves the datafile's files one by one: whatever a power cut
// stops, the datafile opens whole under one of its two names, and under the
// new one once the rename was done.
TEST(PowerCut, ARenameLeavesTheDatafileWholeUnderOneName) {
    testing::TempTree tree;
    tree.Dir("data");
    tree.Dir("spare");
    tree.Enter("data");
    const std::vector<std::string> records = Numbered(30);
    WriteT(records);
    std::optional<PowerCutRecording> recording;
    {
        testing::HeadlessProgram h;
        h.StartProgram("U{Enter}");
        InitWindowing(*h.P);
        recording.emplace(tree.Path("data"), tree.Path("spare"));
        recording->Start();
        ASSERT_EQ(RenameDatafile(*h.P, "T"), "U");
    }
    recording->Stop();
    tree.Enter("data");
    ASSERT_EQ(recording->Problem(), "") << recording->Log();
    const Opened whole = OpenedT(records), none{};
    int underOld = 0, underNew = 0;
    const std::vector<PowerCut> cuts = recording->Cuts();
    for (const PowerCut& cut : cuts) {
        recording->LayOut(recording->After(cut));
        // The new name first: its opening finishes a rename cut off.
        const Opened u = Open("U"), t = Open("T");
        const bool old = t == whole && u == none, moved = u == whole && t == none;
        EXPECT_TRUE(old || moved) << cut.Describe() << "\n  T: " << Describe(t) << "\n  U: " << Describe(u) << "\n"
                                  << recording->Log();
        if (cut.After == recording->Operations()) {
            EXPECT_TRUE(moved) << "renamed, yet T is back: " << cut.Describe();
        }
        ++(old ? underOld : underNew);
    }
    EXPECT_GT(underOld, 0);
    EXPECT_GT(underNew, 0);
}

}  // namespace
}  // namespace vora::integrity
