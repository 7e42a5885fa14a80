// The real program doing each rewriting operation on a large datafile,
// killed with SIGKILL at random moments: afterwards every record must be as
// it was or as the operations meant it, in a state the operations pass
// through one at a time.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>

#include "integrity_fixture.h"
#include "support/killed_child.h"

namespace vora::integrity {
namespace {

constexpr int Records = 20000;

// Starts vora on the datafile with `keys`, kills it after `delay`, and waits.
void RunAndKill(const Datafile& df, const std::string& keys, std::chrono::microseconds delay) {
    std::ofstream(df.Dir / "keys.txt", std::ios::binary) << keys;
    testing::RunKilledProgram(VORA_BINARY, {"vora", "--keys", "keys.txt", "T"}, delay, df.Dir.string());
}

struct KillCase {
    const char* Name;
    std::string Keys;
    // True when `records` is a state the operations may leave at some moment.
    std::function<bool(const std::vector<std::string>&)> Sound;
    // True for the state the whole run leaves.
    std::function<bool(const std::vector<std::string>&)> Finished;
};

std::vector<std::string> Originals() {
    std::vector<std::string> r;
    for (int i = 1; i <= Records; ++i) r.push_back(Record(i));
    return r;
}

// Records 1..k changed by `change`, the rest as they were, for some k.
bool ChangedPrefix(const std::vector<std::string>& records, const std::function<std::string(int)>& change) {
    if (records.size() != static_cast<size_t>(Records)) return false;
    size_t i = 0;
    while (i < records.size() && records[i] == change(static_cast<int>(i) + 1)) ++i;
    for (; i < records.size(); ++i)
        if (records[i] != Record(static_cast<int>(i) + 1)) return false;
    return true;
}

// Where the records first differ from the stored ones, for a failure message.
std::string Describe(const std::vector<std::string>& records) {
    std::string out = std::to_string(records.size()) + " records";
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i] != Record(static_cast<int>(i) + 1)) {
            out += "; record " + std::to_string(i + 1) + " is \"" + records[i] + "\"";
            for (size_t j = i + 1; j < records.size(); ++j)
                if (records[j] == Record(static_cast<int>(j) + 1)) {
                    out += ", record " + std::to_string(j + 1) + " is the first as it was after that";
                    if (j > 0) out += " (record " + std::to_string(j) + " is \"" + records[j - 1] + "\")";
                    break;
                }
            break;
        }
    }
    return out;
}

std::vector<KillCase> Cases() {
    const int appends = 300, deletes = 300;
    return {
        {"replace every record", "{S-F3}{Down}{Enter}{Enter}TOWN{Enter}{Esc}N{Enter}",
         [](const std::vector<std::string>& r) {
             return ChangedPrefix(r, [](int i) { return Field("NAME" + std::to_string(i)) + Field("TOWN"); });
         },
         [](const std::vector<std::string>& r) { return r.back() == Field("NAME20000") + Field("TOWN"); }},
        {"rewrite records one after another", "{PgDn}" + Repeat("Z{F1}{PgDn}", 300),
         [](const std::vector<std::string>& r) {
             return ChangedPrefix(r, [](int i) { return "Z" + Record(i).substr(1); });
         },
         [](const std::vector<std::string>& r) { return r[299][0] == 'Z' && r[300][0] == 'N'; }},
        {"append records", Repeat("{F5}NEW{F1}", appends),
         [appends](const std::vector<std::string>& r) {
             if (r.size() < static_cast<size_t>(Records) || r.size() > static_cast<size_t>(Records + appends))
                 return false;
             for (size_t i = 0; i < r.size(); ++i)
                 if (r[i] != (i < Records ? Record(static_cast<int>(i) + 1) : Field("NEW") + Field("")))
                     return false;
             return true;
         },
         [appends](const std::vector<std::string>& r) { return r.size() == static_cast<size_t>(Records + appends); }},
        {"delete the first record again and again", "{PgDn}" + Repeat("{C-F5}Y{Enter}", deletes),
         [deletes](const std::vector<std::string>& r) {
             // Walk the states a delete passes through: the last record copied
             // into the gap, then the last record blanked.
             auto model = Originals();
             for (int d = 0; d <= deletes; ++d) {
                 if (r == model) return true;
                 model[0] = model.back();
                 if (r == model) return true;
                 model.pop_back();
             }
             return false;
         },
         [deletes](const std::vector<std::string>& r) { return r.size() == static_cast<size_t>(Records - deletes); }},
    };
}

TEST(KillInjection, RecordsSurviveAKillAtAnyMoment) {
    std::mt19937 rng(20261222);
    for (const KillCase& c : Cases()) {
        // How long the whole run takes, so that kills fall inside it.
        Datafile timing(Records);
        auto start = std::chrono::steady_clock::now();
        RunAndKill(timing, c.Keys, std::chrono::seconds(20));  // long enough to finish on its own
        auto full = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_TRUE(c.Finished(timing.Records())) << c.Name << ": the run did not finish its work";
        std::uniform_int_distribution<long> when(0, std::max<long>(full.count(), 1000));
        for (int run = 0; run < 25; ++run) {
            Datafile df(Records);
            auto delay = std::chrono::microseconds(when(rng));
            RunAndKill(df, c.Keys, delay);
            RunAndKill(df, "", std::chrono::seconds(20));  // opening finishes an interrupted rewrite
            auto records = df.Records();
            EXPECT_TRUE(c.Sound(records)) << c.Name << ", killed after " << delay.count() << " us: "
                                          << Describe(records);
        }
    }
}

}  // namespace
}  // namespace vora::integrity
