// The real program writing a large report or many filled forms to a disk
// file, appending or overwriting, killed with SIGKILL at random moments:
// afterwards the datafile keeps every record and the output file is the old
// one or the new one (appending: the old contents whole, then part or all of
// the new).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <thread>

#include "integrity_fixture.h"
#include "opened_datafile.h"
#include "support/file_bytes.h"
#include "support/killed_child.h"

namespace vora::integrity {
namespace {

using std::chrono::microseconds;

constexpr int Count = 20000;
const char* const OldOutput = "OLD LINE\r\n";

using testing::WriteBytes;

std::vector<std::string> Records() {
    std::vector<std::string> r;
    for (int i = 1; i <= Count; ++i) r.push_back(Record(i));
    return r;
}

void WriteFiles() {
    WriteBytes("T.SCR", ScreenFile);
    std::string qbx;
    for (const auto& r : Records()) qbx += r;
    WriteBytes("T.QBX", qbx);
    WriteBytes("FORM.FRM", "Dear [!NAME:] of [!CITY:]\r\n\f");
    WriteBytes("X.TXT", OldOutput);
}

struct KillCase {
    const char* Name;
    const char* Keys;
    bool Overwrite;
};

const KillCase Cases[] = {
    {"report saved, appended", "{S-F4}{F10}s{C-Right}X.TXT{Enter}a{Enter}{Esc}{Esc}", false},
    {"report saved, overwriting", "{S-F4}{F10}s{C-Right}X.TXT{Enter}o{Enter}{Esc}{Esc}", true},
    {"form fill from the report, appended", "{S-F4}{F10}f{Enter}D{C-Right}X.TXT{Enter}a{Enter}{Esc}", false},
    {"form fill from the report, overwriting", "{S-F4}{F10}f{Enter}D{C-Right}X.TXT{Enter}o{Enter}{Esc}", true},
};

// Runs vora on T in the current directory, killed after `delay` unless it ends first.
void RunAndKill(const KillCase& c, std::optional<microseconds> delay) {
    WriteBytes("keys.txt", c.Keys);
    testing::RunKilledProgram(VORA_BINARY, {"vora", "--keys", "keys.txt", "T"}, delay);
}

TEST(OutputKills, TheOutputFileIsOldOrNewWhenKilled) {
    std::mt19937 random(20261222);
    for (const KillCase& c : Cases) {
        microseconds full;
        std::string done;
        {
            testing::TempTree tree;
            tree.Enter("");
            WriteFiles();
            const auto start = std::chrono::steady_clock::now();
            RunAndKill(c, std::nullopt);
            full = std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() - start);
            done = ReadFile("X.TXT");
            ASSERT_GT(done.size(), 100000u) << c.Name << ": too little written to be cut";
            ASSERT_EQ(done.starts_with(OldOutput), !c.Overwrite) << c.Name;
        }
        std::uniform_int_distribution<long> moment(0, full.count());
        int finished = 0, cut = 0;  // runs found finished, and found part appended
        for (int run = 1; run <= 12; ++run) {
            testing::TempTree tree;
            tree.Enter("");
            WriteFiles();
            const microseconds delay(moment(random));
            RunAndKill(c, delay);
            const std::string file = ReadFile("X.TXT");
            const std::string where = std::string(c.Name) + ", killed after " + std::to_string(delay.count()) + " us";
            if (c.Overwrite) {
                EXPECT_TRUE(file == OldOutput || file == done) << where << ": X.TXT of " << file.size() << " bytes";
            } else {
                EXPECT_TRUE(file.starts_with(OldOutput) && done.starts_with(file))
                    << where << ": X.TXT of " << file.size() << " bytes";
            }
            const Opened t = Open("T");
            EXPECT_TRUE(t.Opens && t.Records == Records()) << where << ": T " << Describe(t);
            finished += file == done;
            cut += file != done && file != OldOutput;
            if (HasFailure()) return;
        }
        std::printf("%s: %lld us a run, of 12 killed runs %d found finished, %d part appended\n", c.Name,
                    static_cast<long long>(full.count()), finished, cut);
    }
}

}  // namespace
}  // namespace vora::integrity
