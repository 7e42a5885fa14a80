// Each operation that writes a datafile, with the power cut after every file
// operation it makes: bytes written since a file's last sync lost or kept
// (the last write maybe cut at a sector), names changed since the last sync
// of the directory lost or kept. What the disk then holds must open as the
// records before the operation or as the records after it, never a mix, a
// loss or garbage; and once the operation is done, what it wrote must
// survive a power cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include "app/program.h"
#include "app/startup.h"
#include "datafile/record_file.h"
#include "designer/save_design.h"
#include "integrity_fixture.h"
#include "opened_datafile.h"
#include "platform/headless_console.h"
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

void WriteT(const std::vector<std::string>& records) {
    std::ofstream(fs::path("T.SCR"), std::ios::binary)
        << "3500,\"T\",1,30,2\r\n\"NAME:\",10,3,5,\"\"\r\n\"CITY:\",10,4,5,\"\"\r\n\x1A";
    std::ofstream qbx(fs::path("T.QBX"), std::ios::binary);
    for (const std::string& r : records) qbx << r;
}

Opened OpenedT(std::vector<std::string> records) { return {true, {"NAME:", "CITY:"}, std::move(records), {}}; }

std::string InTown(const std::string& record) { return record.substr(0, 10) + Field("TOWN"); }

// ---- Running an operation with the recording started just before it ----

using Begin = std::function<void()>;

// The datafile T opened in a fresh program, for an operation called directly.
struct OpenT {
    testing::HeadlessProgram h;
    bool opened = false;
    OpenT() {
        h.StartProgram("");
        InitWindowing(*h.p);
        h.p->settings.DatafileName = "T";
        opened = OpenDatafile(*h.p);
        EXPECT_TRUE(opened) << "T does not open";
    }
    ~OpenT() { CloseAllFiles(*h.p); }
};

// Stores record n with TOWN as its city, as a save from the screen does.
bool SaveRecord(const Begin& begin, int n) {
    OpenT t;
    if (!t.opened) return false;
    Program& p = *t.h.p;
    p.records.CurrentRecord = n;
    LoadCurrentRecord(p);
    SplitStoredRecord(p);
    p.fields.value[2] = Field("TOWN");
    begin();
    return StoreRecord(p) == StoreResult::Stored;
}

// Saves T's design with the city 15 wide instead of 10: every record is rewritten.
bool WidenCity(const Begin& begin) {
    testing::HeadlessProgram h;
    h.StartProgram("");
    InitWindowing(*h.p);
    if (!LoadDesign(*h.p, "T.SCR")) return false;
    h.p->fields.width[2] = 15;
    begin();
    return SaveDesign(*h.p, "T.SCR");
}

// The program on T with `keys`, the recording started once it first waits
// for a key (the datafile open and shown).
bool RunKeys(const Begin& begin, const char* keys) {
    testing::HeadlessProgram h;
    h.StartProgram(keys);
    bool begun = false;
    h.console->OnWait([&](const platform::Frame&) {
        if (!begun) begin();
        begun = true;
    });
    try {
        RunProgram(*h.p, "T");
    } catch (const platform::ScriptEnded&) {
    }
    return begun;
}

struct Operation {
    const char* name;
    std::vector<std::string> records;            // T's records before it
    std::function<bool(const Begin&)> run;       // true when it said it was done
    Opened done;                                 // T as it leaves it
};

std::vector<Operation> Operations() {
    const std::vector<std::string> many = Numbered(210);
    auto savedAcross = many;
    savedAcross[204] = InTown(savedAcross[204]);  // record 205 lies on both sides of offset 4096
    auto savedWithin = many;
    savedWithin[2] = InTown(savedWithin[2]);
    auto appended = Numbered(25);
    appended.push_back(Field("NEW") + Field(""));  // record 26 lies on both sides of offset 512
    std::vector<std::string> replaced;
    for (const std::string& r : many) replaced.push_back(InTown(r));
    auto unsorted = many;
    std::reverse(unsorted.begin(), unsorted.end());
    std::rotate(unsorted.begin(), unsorted.begin() + 70, unsorted.end());
    auto sorted = many;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> widened;
    for (const std::string& r : many) widened.push_back(r + std::string(5, ' '));
    return {
        {"a record save across a page", many, [](const Begin& b) { return SaveRecord(b, 205); }, OpenedT(savedAcross)},
        {"a record save within a page", many, [](const Begin& b) { return SaveRecord(b, 3); }, OpenedT(savedWithin)},
        {"an append (F5, F1)", Numbered(25), [](const Begin& b) { return RunKeys(b, "{F5}NEW{F1}"); },
         OpenedT(appended)},
        {"a replace pass (Shift-F3)", many,
         [](const Begin& b) { return RunKeys(b, "{S-F3}{Down}{Enter}{Enter}TOWN{Enter}{Esc}N{Enter}"); },
         OpenedT(replaced)},
        {"a sort (Alt-F8)", unsorted, [](const Begin& b) { return RunKeys(b, "{F6}{A-F8}y{Enter}"); },
         OpenedT(sorted)},
        {"a design save that widens a field", many, WidenCity, OpenedT(widened)},
    };
}

// Work files an opening must settle: none may stay.
std::string Leftovers() {
    std::string found;
    for (const auto& e : fs::directory_iterator(".")) {
        const std::string name = e.path().filename().string();
        for (const char* ending : {".vora-new", ".SW$", ".QB$", ".SC$", ".CA$", ".QBJ"})
            if (name.ends_with(ending)) found += " " + name;
    }
    return found;
}

TEST(PowerCut, EveryOperationLeavesTheOldRecordsOrTheNewAndTheNewOnceDone) {
    for (const Operation& op : Operations()) {
        SCOPED_TRACE(op.name);
        testing::TempTree tree;
        tree.Dir("data");
        tree.Dir("spare");
        tree.Enter("data");
        WriteT(op.records);
        const Opened old = OpenedT(op.records);

        std::optional<PowerCutRecording> recording;
        const bool said = op.run([&] {
            recording.emplace(tree.Path("data"), tree.Path("spare"));
            recording->Start();
        });
        ASSERT_TRUE(recording) << "the operation was never reached";
        recording->Stop();
        tree.Enter("data");
        ASSERT_EQ(recording->Problem(), "") << recording->Log();
        EXPECT_TRUE(said) << "the operation failed";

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
                EXPECT_EQ(left, "") << cut.Describe() << "\n" << recording->Log();
                EXPECT_EQ(again, first) << cut.Describe() << ": opened twice, it differs\n"
                                        << Describe(first) << "\n" << Describe(again) << "\n" << recording->Log();
                if (first == old) ++olds;
                if (first == op.done) ++dones;
                it = seen.emplace(files, std::move(first)).first;
            }
            const Opened& o = it->second;
            EXPECT_TRUE(o == old || o == op.done) << cut.Describe() << ": " << Describe(o) << "\n" << recording->Log();
            if (cut.after == recording->Operations()) {
                // Done and said so: a power cut now must not lose it.
                EXPECT_EQ(o, op.done) << cut.Describe() << ": " << Describe(o) << "\n" << recording->Log();
            }
            if (HasFailure()) return;
        }
        EXPECT_GT(olds, 0) << "no power cut left the old records";
        if (std::getenv("VORA_POWER_CUT_LOG")) std::printf("%s", recording->Log().c_str());
        std::printf("%s: %zu file operations, %zu power cuts, %zu distinct disks (%d old, %d new)\n", op.name,
                    recording->Operations(), cuts.size(), seen.size(), olds, dones);
    }
}

}  // namespace
}  // namespace vora::integrity
