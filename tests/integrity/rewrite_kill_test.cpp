// The real program on each path that writes many records or files whole
// (imports, export, transfer, report setups, `vora --import`), killed with
// SIGKILL at random moments: afterwards every datafile opens with each
// record as it was or as the path meant it, and no record is torn.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <thread>

#include "integrity_fixture.h"
#include "opened_datafile.h"
#include "support/file_bytes.h"
#include "support/killed_child.h"
#include "reports/report_setup_file.h"

namespace vora::integrity {
namespace {

namespace fs = std::filesystem;
using std::chrono::microseconds;

constexpr int Old = 2000;    // records of T before
constexpr int Lines = 4000;       // lines of the import source
constexpr int BatchLines = 30000;  // and of the batch import, which is far faster

using testing::WriteBytes;

std::vector<std::string> OldRecords(int count = Old) {
    std::vector<std::string> r;
    for (int i = 1; i <= count; ++i) r.push_back(Record(i));
    return r;
}

void WriteT(int count = Old) {
    WriteBytes("T.SCR", ScreenFile);
    std::string qbx;
    for (const auto& r : OldRecords(count)) qbx += r;
    WriteBytes("T.QBX", qbx);
}

std::string Source(int lines = Lines) {
    std::string s;
    for (int i = 1; i <= lines; ++i) s += "a" + std::to_string(i) + ",b" + std::to_string(i) + "\r\n";
    return s;
}
// The records the source gives T (fields of 10) and a new datafile (fields as wide as the longest value).
std::string IntoT(int i) { return Field("a" + std::to_string(i)) + Field("b" + std::to_string(i)); }
std::string IntoNew(int i, int lines) {
    std::string a = "a" + std::to_string(i), b = "b" + std::to_string(i);
    const size_t width = std::to_string(lines).size() + 1;
    a.resize(width, ' ');
    b.resize(width, ' ');
    return a + b;
}

// T's old records, then the first k imported ones, for some k. True in `done` when all were.
bool OldThenImported(const Opened& t, int lines, bool& done) {
    if (!t.Opens || t.Fields != std::vector<std::string>{"NAME:", "CITY:"}) return false;
    if (t.Records.size() < static_cast<size_t>(Old) || t.Records.size() > static_cast<size_t>(Old + lines))
        return false;
    for (size_t i = 0; i < t.Records.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        if (t.Records[i] != (n <= Old ? Record(n) : IntoT(n - Old))) return false;
    }
    done = t.Records.size() == static_cast<size_t>(Old + lines);
    return true;
}

// The new datafile `base`: not there at all, or whole with every line.
bool NewOrNone(const std::string& base, const Opened& n, int lines, bool& done) {
    if (!n.Opens) return !fs::exists(base + ".SCR");
    if (n.Fields != std::vector<std::string>{"F1:", "F2:"} || n.Records.size() != static_cast<size_t>(lines))
        return false;
    for (int i = 1; i <= lines; ++i)
        if (n.Records[static_cast<size_t>(i - 1)] != IntoNew(i, lines)) return false;
    done = true;
    return true;
}

struct KillCase {
    const char* Name;
    std::function<void()> Setup;
    std::vector<std::string> Args;  // after "vora"
    std::string Keys;               // written to keys.txt
    // Whether the files are as they were or as meant at some moment; `done` when the work is all there.
    std::function<bool(bool& done, std::string& what)> Sound;
};

const char* const OldExport = "\"OLD\",\"LINE\"\r\n";
constexpr int ExportedCount = 20000;
std::string Exported() {
    std::string s = OldExport;
    for (int i = 1; i <= ExportedCount; ++i) s += "\"NAME" + std::to_string(i) + "\",\"CITY" + std::to_string(i) + "\"\r\n";
    return s;
}

constexpr int Transfers = 300, Saves = 100;

std::vector<KillCase> Cases() {
    const std::vector<std::string> runT = {"--keys", "keys.txt", "T"};
    return {
        {"import into the open datafile", [] { WriteT(); WriteBytes("IN.TXT", Source()); }, runT,
         "{S-F5}IN.TXT{Enter}n{Enter}{Enter}",
         [](bool& done, std::string& what) {
             const Opened t = Open("T");
             what = "T: " + Describe(t);
             return OldThenImported(t, Lines, done);
         }},
        {"vora --import into an existing datafile", [] { WriteT(); WriteBytes("IN.TXT", Source(BatchLines)); },
         {"--import", "IN.TXT", "T"}, "",
         [](bool& done, std::string& what) {
             const Opened t = Open("T");
             what = "T: " + Describe(t);
             return OldThenImported(t, BatchLines, done);
         }},
        {"vora --import into a new datafile", [] { WriteBytes("IN.TXT", Source(BatchLines)); },
         {"--import", "IN.TXT", "NEW"}, "",
         [](bool& done, std::string& what) {
             const Opened n = Open("NEW");
             what = "NEW: " + Describe(n);
             return NewOrNone("NEW", n, BatchLines, done);
         }},
        {"import a new datafile over NONAME",
         [] {
             WriteT();
             fs::copy_file("T.SCR", "NONAME.SCR");
             fs::copy_file("T.QBX", "NONAME.QBX");
             WriteBytes("IN.TXT", Source(BatchLines));
         },
         {"--keys", "keys.txt"}, "{Enter}iIN.TXT{Enter}{Enter}",
         [](bool& done, std::string& what) {
             const Opened n = Open("NONAME");
             what = "NONAME: " + Describe(n);
             if (n.Opens && n.Fields == std::vector<std::string>{"NAME:", "CITY:"})
                 return n.Records == OldRecords();
             return n.Opens && NewOrNone("NONAME", n, BatchLines, done);
         }},
        {"export all matching records", [] { WriteT(ExportedCount); WriteBytes("X.TXT", OldExport); }, runT,
         "{A-F7}A{Enter}X.TXT{Enter}",
         [](bool& done, std::string& what) {
             // Appended: the old lines stay, and the new ones come in order
             // (the last cut short where the kill fell).
             const std::string file = ReadFile("X.TXT"), all = Exported();
             what = "X.TXT of " + std::to_string(file.size()) + " bytes";
             done = file == all;
             return Open("T").Records == OldRecords(ExportedCount) && file.size() >= std::string(OldExport).size() &&
                    all.starts_with(file);
         }},
        {"transfer again and again",
         [] {
             WriteT(5);
             WriteBytes("T.XFR", "\"CUST\"\r\n\"NAME:\",\"NAME:\"\r\n");
             WriteBytes("CUST.SCR", "3500,\"C\",1,30,2\r\n\"NAME:\",10,3,5,\"\"\r\n\"ZIP:\",5,4,5,\"\"\r\n\x1A");
             WriteBytes("CUST.QBX", "OLD1      11111OLD2      22222");
         },
         runT, "{PgDn}" + Repeat("{F7}", Transfers),
         [](bool& done, std::string& what) {
             const Opened t = Open("T"), c = Open("CUST");
             what = "CUST: " + Describe(c);
             if (t.Records != OldRecords(5) || !c.Opens || c.Records.size() < 2) return false;
             if (c.Records[0] != "OLD1      11111" || c.Records[1] != "OLD2      22222") return false;
             for (size_t i = 2; i < c.Records.size(); ++i)
                 if (c.Records[i] != Field("NAME1") + "     ") return false;
             done = c.Records.size() == 2 + Transfers;
             return c.Records.size() <= 2 + Transfers;
         }},
        {"save the report setup again and again", [] { WriteT(5); WriteBytes("SETUP.RPT", "old setup\r\n"); }, runT,
         // The Query/Report pull-down stays open after each save.
         "{F10}qs" + Repeat("SETUP{Enter}y{Enter}s", Saves) + "DONE{Enter}",
         [](bool& done, std::string& what) {
             const std::string file = ReadFile("SETUP.RPT");
             what = "SETUP.RPT: " + file;
             done = fs::exists("DONE.RPT");
             ReportSetup setup;
             std::string error;
             return Open("T").Records == OldRecords(5) &&
                    (file == "old setup\r\n" || (ParseReportSetup(file, setup, error) && setup.FieldCount == 2));
         }},
    };
}

// Runs vora in the current directory, killed after `delay` unless it ends first (none: it runs to its end).
void RunAndKill(const KillCase& c, std::optional<microseconds> delay) {
    WriteBytes("keys.txt", c.Keys);
    std::vector<std::string> args = {"vora"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    testing::RunKilledProgram(VORA_BINARY, args, delay);
}

TEST(RewriteKills, EveryPathLeavesRecordsOldOrIntendedWhenKilled) {
    std::mt19937 random(20260122);
    for (const KillCase& c : Cases()) {
        microseconds full;
        {
            testing::TempTree tree;
            tree.Enter("");
            c.Setup();
            const auto start = std::chrono::steady_clock::now();
            RunAndKill(c, std::nullopt);
            full = std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() - start);
            bool done = false;
            std::string what;
            ASSERT_TRUE(c.Sound(done, what)) << c.Name << ", not killed: " << what;
            ASSERT_TRUE(done) << c.Name << ": the run did not finish its work: " << what;
        }
        std::uniform_int_distribution<long> moment(0, full.count());
        int finished = 0;
        for (int run = 1; run <= 12; ++run) {
            testing::TempTree tree;
            tree.Enter("");
            c.Setup();
            const microseconds delay(moment(random));
            RunAndKill(c, delay);
            bool done = false;
            std::string what;
            EXPECT_TRUE(c.Sound(done, what)) << c.Name << ", killed after " << delay.count() << " us: " << what;
            finished += done;
            if (HasFailure()) return;
        }
        std::printf("%s: %lld us a run, %d of 12 killed runs found finished\n", c.Name,
                    static_cast<long long>(full.count()), finished);
    }
}

}  // namespace
}  // namespace vora::integrity
