// Three processes on one datafile: two copies of the program typing keys,
// each in a process of its own, and the batch commands `vora --import` and
// `vora --export`, each command in a process of its own. Their steps are interleaved
// at random, and now and then a copy's step and a batch command, or both
// copies' saves, run at the same moment. A model of the records says what
// the file must hold after every step; where two ran at once, what one of
// their orders gives. Every write that was refused must have said so, on
// the screen or on the error stream, and an export shows the records as
// they stood before or after whatever ran with it.
//
// VORA_INTERLEAVINGS sets how many interleavings are run (200 by default).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "entry/copy_process.h"
#include "interchange/batch.h"

namespace vora {
namespace {

constexpr int Steps = 30;

constexpr const char* Changed = "was changed by another user - save as a new record ? (Y/n)";
constexpr const char* Deleted = "was deleted by another user - save as a new record ? (Y/n)";
constexpr const char* Replaced = "Datafile replaced or removed by another user";

int Interleavings() {
    const char* v = std::getenv("VORA_INTERLEAVINGS");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 200;
}

std::string TrimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// The records of T the file must hold, and the width of CITY (each Modify
// widens it by one).
struct FileModel {
    std::vector<std::string> Records;
    int CityWidth = 4;

    std::string Record(const std::string& name, const std::string& city) const {
        std::string r = testing::Rec2(name, city);
        r.resize(static_cast<size_t>(6 + CityWidth), ' ');
        return r;
    }
    std::string Text() const {
        std::string s;
        for (const std::string& r : Records) s += r;
        return s;
    }
    // The values of each record, as an export gives them.
    std::vector<std::string> Values() const {
        std::vector<std::string> v;
        for (const std::string& r : Records) v.push_back(TrimRight(r.substr(0, 6)) + "|" + TrimRight(r.substr(6)));
        return v;
    }
};

// The values of each line of an export; a line not in the export's form
// as it is.
std::vector<std::string> ExportedValues(const std::string& out) {
    std::vector<std::string> v;
    for (size_t at = 0; at < out.size();) {
        size_t end = out.find("\r\n", at);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(at, end - at);
        at = end + 2;
        const size_t comma = line.find("\",\"");
        if (line.size() < 5 || line.front() != '"' || line.back() != '"' || comma == std::string::npos) {
            v.push_back("bad line: " + line);
            continue;
        }
        v.push_back(line.substr(1, comma - 1) + "|" + line.substr(comma + 3, line.size() - comma - 4));
    }
    return v;
}

// A batch command in a process of its own, started as the program's main
// starts it, in the datafile's directory; its output and errors are kept in
// files there.
class BatchCommand {
public:
    ~BatchCommand() { Finish(); }
    // `args`: "--export T" or "--import FILE T".
    bool Start(const std::vector<std::string>& args) {
        std::fflush(stdout);  // or the child would write what is buffered again
        Pid_ = fork();
        if (Pid_ == 0) {
            const int in = open("/dev/null", O_RDONLY);
            const int out = open(OutFileName, O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(ErrFileName, O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(99);
            const int status = args.at(0) == "--export" ? ExportCommandLine(args.at(1), "", platform::Charset::Cp437)
                                                        : ImportCommandLine(args.at(1), args.at(2), false);
            std::cout.flush();
            _exit(status);
        }
        return Pid_ > 0;
    }
    // Waits for the command to end: its exit status, -1 when it was killed.
    int Finish() {
        if (Pid_ <= 0) return Status_;
        int status = 0;
        waitpid(Pid_, &status, 0);
        Pid_ = -1;
        Status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        Out = testing::ReadBytes(OutFileName);
        Err = testing::ReadBytes(ErrFileName);
        return Status_;
    }
    std::string Out, Err;

private:
    static constexpr const char* OutFileName = "BATCH.OUT";
    static constexpr const char* ErrFileName = "BATCH.ERR";
    pid_t Pid_ = -1;
    int Status_ = -1;
};

// One step of a copy, planned from what it shows and from the model.
struct CopyStep {
    enum class Kind { Keys, Modify, Reopen, Nothing } Kind = CopyStep::Kind::Nothing;
    std::string What;  // for the trail
    std::string Keys;
    bool Rewrite = false;  // a sort or a Modify, which may replace the files
    bool Writes = false;   // it writes to the records (or is refused)
    bool Reopen = false;   // the copy opens T afresh once done
    // What the step does to the records when it goes through; true when it
    // replaced the files (the other copy's open files are then stale).
    std::function<bool(FileModel&)> Effect = [](FileModel&) { return false; };
    // Checks what the copy showed; `overlapped` when an import ran meanwhile.
    std::function<void(const testing::CopyProcess&, bool overlapped)> Check = [](const testing::CopyProcess&, bool) {};
};

// What the file may hold after a step that ran with another.
struct Outcome {
    FileModel Model;
    bool Replaced = false;
};

struct ThreeProcesses : testing::DatafileTest {
    testing::CopyProcess Copies[2];
    FileModel Model;
    bool Stale[2] = {false, false};  // the copy's open files were replaced by the other's sort or Modify
    // The copy opened T while the other rewrote it: its files may be the
    // old ones or the new, so its next write may be refused.
    bool Unsure[2] = {false, false};
    int Tags = 0;
    std::mt19937 Rng{20270101};
    std::vector<std::string> Trail;
    // How often the interleavings met what they are there for.
    int Overlaps = 0, Conflicts = 0, Refusals = 0, ImportRefusals = 0, RewritesOverlapped = 0, Exports = 0;

    void TearDown() override {
        for (testing::CopyProcess& c : Copies) c.Stop();
        testing::DatafileTest::TearDown();
    }
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Rng); }
    std::string Tag(char who) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%c%05d", who, ++Tags);
        return buf;
    }

    void Reset() {
        Tree.Clear();
        Model = FileModel{};
        for (int i = 1; i <= 6; ++i) Model.Records.push_back(Model.Record("R" + std::to_string(i), "C"));
        Stale[0] = Stale[1] = false;
        Unsure[0] = Unsure[1] = false;
        Tags = 0;
        Trail.clear();
        testing::WriteBytes("T.SCR", testing::ScreenFileText(testing::TwoFields));
        testing::WriteBytes("T.QBX", Model.Text());
        for (testing::CopyProcess& c : Copies) ASSERT_TRUE(c.Running() ? c.Reopen() : c.Start()) << c.failure();
    }
    // The records as a count sees them, in records of `cityWidth`: whole
    // records, the blank tail cut.
    static std::string FileNow(int cityWidth) { return testing::RecordsAsCounted(cityWidth); }
    bool StillStored(const testing::CopyView& r) const {
        const int n = r.CurrentRecord;
        return n >= 1 && n <= static_cast<int>(Model.Records.size()) &&
               Model.Records[static_cast<size_t>(n - 1)] == r.StoredRecord;
    }
    void Run(int copy, const std::string& keys) {
        EXPECT_TRUE(Copies[copy].Run(keys)) << Copies[copy].failure() << " on " << keys;
    }
    void Reopen(int copy) {
        EXPECT_TRUE(Copies[copy].Reopen()) << Copies[copy].failure();
        Stale[copy] = Unsure[copy] = false;
    }

    CopyStep PlanMove(int copy) {
        CopyStep s;
        const char* moves[] = {"{PgUp}", "{PgDn}", "{F5}"};
        s.Kind = CopyStep::Kind::Keys;
        // A copy left alone long enough reads the records afresh.
        s.Keys = std::string(Pick(4) == 0 ? "{Wait 31}" : "") + moves[Pick(3)];
        s.What = s.Keys;
        if (!Stale[copy] && !Unsure[copy] && s.Keys.find("{F5}") != std::string::npos) {
            s.Check = [this](const testing::CopyProcess& c, bool overlapped) {
                if (overlapped) return;
                EXPECT_EQ(c.records().CurrentRecord, static_cast<int>(Model.Records.size()) + 1)
                    << "F5 shows the record after the last";
                EXPECT_TRUE(c.records().StoredRecord.empty());
            };
        }
        return s;
    }
    CopyStep PlanSave(int copy) {
        const testing::CopyView& r = Copies[copy].records();
        const bool onNew = r.StoredRecord.empty();
        const std::string tag = Tag(copy == 0 ? 'A' : 'B');
        const std::string typed = onNew ? Model.Record(tag, "") : tag + r.StoredRecord.substr(6);
        const int n = r.CurrentRecord;
        const bool wasStale = Stale[copy];
        const bool conflict = !wasStale && !onNew && !StillStored(r);
        const bool gone = n > static_cast<int>(Model.Records.size());
        const bool saveAsNew = Pick(2) == 0;
        CopyStep s;
        s.Kind = CopyStep::Kind::Keys;
        s.Writes = true;
        s.Keys = std::string(Pick(4) == 0 ? "{Wait 31}" : "") + "{Home}" + tag + "{F1}";
        if (conflict) s.Keys += saveAsNew ? "Y{Enter}" : "N{Enter}";
        s.What = s.Keys + " on record " + std::to_string(n) + (conflict ? " (conflict)" : "");
        s.Reopen = wasStale;
        Conflicts += conflict;
        s.Effect = [=](FileModel& m) {
            if (wasStale || (conflict && !saveAsNew)) return false;
            if (onNew || conflict) m.Records.push_back(typed);
            else m.Records[static_cast<size_t>(n - 1)] = typed;
            return false;
        };
        s.Check = [=](const testing::CopyProcess& c, bool overlapped) {
            if (wasStale) {
                EXPECT_TRUE(c.Showed(Replaced)) << "a save into a replaced file is refused";
            } else if (conflict) {
                // An import meanwhile may have put a record where the deleted one was.
                EXPECT_TRUE(c.Showed(gone ? Deleted : Changed) || (overlapped && gone && c.Showed(Changed)))
                    << "asked before record " << n << " is overwritten";
            } else {
                EXPECT_FALSE(c.Showed("another user")) << "record " << n;
            }
        };
        return s;
    }
    CopyStep PlanDelete(int copy) {
        const testing::CopyView& r = Copies[copy].records();
        CopyStep s;
        if (r.StoredRecord.empty() || r.CurrentRecord == r.NextRecordNumber) {
            s.What = "no delete on the new record";
            return s;
        }
        const int n = r.CurrentRecord;
        const bool wasStale = Stale[copy];
        const bool unchanged = StillStored(r);
        Conflicts += !unchanged && !wasStale;
        s.Kind = CopyStep::Kind::Keys;
        s.Writes = true;
        s.Keys = "{C-F5}Y{Enter}";
        s.What = "delete " + std::to_string(n) + (unchanged ? "" : " (changed)");
        s.Reopen = wasStale;
        s.Effect = [=](FileModel& m) {
            if (wasStale || !unchanged) return false;
            m.Records[static_cast<size_t>(n - 1)] = m.Records.back();
            m.Records.pop_back();
            return false;
        };
        s.Check = [=](const testing::CopyProcess& c, bool) {
            if (wasStale) {
                EXPECT_TRUE(c.Showed(Replaced)) << "a delete in a replaced file is refused";
            } else if (!unchanged) {
                EXPECT_TRUE(c.Showed("by another user")) << "record " << n << " is not deleted";
            } else {
                EXPECT_FALSE(c.Showed("another user")) << "record " << n;
            }
        };
        return s;
    }
    CopyStep PlanReplace(int copy) {
        const std::string city = "T" + std::to_string(Pick(100));
        const bool wasStale = Stale[copy];
        CopyStep s;
        s.Kind = CopyStep::Kind::Keys;
        s.Writes = true;
        s.Keys = "{S-F3}{Down}{Enter}{Enter}" + city + "{Enter}{Esc}N{Enter}";
        s.What = s.Keys;
        s.Reopen = wasStale;
        s.Effect = [=](FileModel& m) {
            if (wasStale) return false;
            for (std::string& rec : m.Records) rec = m.Record(rec.substr(0, 6), city);
            return false;
        };
        s.Check = [=](const testing::CopyProcess& c, bool) {
            if (wasStale) {
                EXPECT_TRUE(c.Showed(Replaced)) << "a replace in a replaced file is refused";
            } else {
                EXPECT_FALSE(c.Showed("another user"));
            }
        };
        return s;
    }
    CopyStep PlanSort(int copy) {
        const bool wasStale = Stale[copy];
        CopyStep s;
        s.Kind = CopyStep::Kind::Keys;
        // F6 on NAME makes it the sort field.
        s.Writes = true;
        s.Keys = "{Home}{F6}{A-F8}Y{Enter}";
        s.What = "sort";
        s.Rewrite = true;
        s.Reopen = true;
        s.Effect = [=](FileModel& m) {
            if (wasStale) return false;
            std::vector<std::string> sorted = m.Records;
            std::sort(sorted.begin(), sorted.end(),
                      [](const std::string& a, const std::string& b) { return a.substr(0, 6) < b.substr(0, 6); });
            const bool moved = sorted != m.Records;
            m.Records = sorted;
            return moved;
        };
        s.Check = [=](const testing::CopyProcess& c, bool) {
            if (wasStale) {
                EXPECT_TRUE(c.Showed(Replaced)) << "a sort of a replaced file is refused";
            } else {
                EXPECT_FALSE(c.Showed("another user"));
            }
        };
        return s;
    }
    CopyStep PlanModify() {
        CopyStep s;
        if (Model.CityWidth >= 7) {
            s.What = "no further Modify";
            return s;
        }
        s.Kind = CopyStep::Kind::Modify;
        s.What = "Modify";
        s.Rewrite = true;
        s.Effect = [](FileModel& m) {
            ++m.CityWidth;
            for (std::string& rec : m.Records) rec += ' ';
            return true;
        };
        return s;
    }
    CopyStep PlanReopen() {
        CopyStep s;
        s.Kind = CopyStep::Kind::Reopen;
        s.What = "reopen";
        return s;
    }
    CopyStep Plan(int copy) {
        switch (Pick(12)) {
            case 0:
            case 1:
            case 2: return PlanMove(copy);
            case 3:
            case 4:
            case 5: return PlanSave(copy);
            case 6:
            case 7: return PlanDelete(copy);
            case 8: return PlanReplace(copy);
            case 9: return PlanModify();
            case 10: return PlanSort(copy);
            default: return PlanReopen();
        }
    }

    bool Begin(int copy, const CopyStep& s) {
        testing::CopyProcess& c = Copies[copy];
        switch (s.Kind) {
            case CopyStep::Kind::Keys: return c.Begin(s.Keys);
            case CopyStep::Kind::Modify: return c.BeginModify();
            case CopyStep::Kind::Reopen: return c.BeginReopen();
            case CopyStep::Kind::Nothing: break;
        }
        return true;
    }

    // The lines of an import of `count` new records, and the names they carry.
    std::string ImportLines(int count, std::vector<std::pair<std::string, std::string>>& values) {
        std::string lines;
        for (int i = 0; i < count; ++i) {
            values.push_back({Tag('M'), "X" + std::to_string(Pick(10))});
            lines += "\"" + values.back().first + "\",\"" + values.back().second + "\"\r\n";
        }
        return lines;
    }
    static void AddImported(FileModel& m, const std::vector<std::pair<std::string, std::string>>& values) {
        for (const auto& [name, city] : values) m.Records.push_back(m.Record(name, city));
    }

    // Takes the outcome the file holds as the model; false when it holds none of them.
    bool Settle(const std::vector<Outcome>& outcomes, const Outcome*& chosen) {
        for (const Outcome& o : outcomes) {
            if (FileNow(o.Model.CityWidth) == o.Model.Text()) {
                chosen = &o;
                Model = o.Model;
                return true;
            }
        }
        std::string may;
        for (const Outcome& o : outcomes) may += "\n  may:  \"" + o.Model.Text() + "\"";
        ADD_FAILURE() << "the file holds none of what the step may give\n  file: \""
                      << FileNow(outcomes.front().Model.CityWidth) << "\"" << may;
        return false;
    }
    void CheckExport(const BatchCommand& batch, const std::vector<const FileModel*>& states) {
        ++Exports;
        EXPECT_EQ(batch.Err, "");
        const std::vector<std::string> got = ExportedValues(batch.Out);
        for (const FileModel* m : states)
            if (got == m->Values()) return;
        std::string want;
        for (const FileModel* m : states) want += "\n  may:  \"" + m->Text() + "\"";
        ADD_FAILURE() << "the export shows records that never stood together:\n" << batch.Out << want;
    }

    // A copy's step, with a batch command at the same moment when `batchKind`
    // is 'I' (import) or 'E' (export).
    void CopyStepWith(int copy, CopyStep s, char batchKind) {
        testing::CopyProcess& c = Copies[copy];
        const FileModel before = Model;
        std::vector<std::pair<std::string, std::string>> values;
        BatchCommand batch;
        const bool overlapped = batchKind != 0 && s.Kind != CopyStep::Kind::Nothing;
        Trail.push_back(std::string(copy == 0 ? "A " : "B ") + s.What +
                        (overlapped ? (batchKind == 'I' ? " with an import" : " with an export") : ""));
        if (!overlapped) {
            if (s.Kind != CopyStep::Kind::Nothing) {
                EXPECT_TRUE(Begin(copy, s) && c.Finish()) << c.failure();
            }
        } else {
            ++Overlaps;
            RewritesOverlapped += s.Rewrite;
            std::vector<std::string> args{"--export", "T"};
            if (batchKind == 'I') {
                testing::WriteBytes("LINES.CSV", ImportLines(1 + Pick(3), values));
                args = {"--import", "LINES.CSV", "T"};
            }
            // Either may start first, the other a moment later or at once.
            const bool copyFirst = Pick(2) == 0;
            if (copyFirst) {
                EXPECT_TRUE(Begin(copy, s)) << c.failure();
            }
            if (Pick(2) == 0) usleep(static_cast<useconds_t>(Pick(3000)));
            EXPECT_TRUE(batch.Start(args)) << "the batch command did not start";
            if (!copyFirst) {
                if (Pick(2) == 0) usleep(static_cast<useconds_t>(Pick(3000)));
                EXPECT_TRUE(Begin(copy, s)) << c.failure();
            }
            EXPECT_TRUE(c.Finish()) << c.failure();
            batch.Finish();
        }
        if (HasFailure()) return;
        if (Unsure[copy] && s.Writes) {
            // Planned as on the files the datafile has: refused, it was on the old ones.
            if (c.Showed(Replaced)) {
                s.Effect = [](FileModel&) { return false; };
                s.Check = [](const testing::CopyProcess&, bool) {};
                s.Reopen = true;
                ++Refusals;
            }
            Unsure[copy] = false;
        }

        std::vector<Outcome> outcomes;
        auto add = [&](bool importFirst, bool imported) {
            Outcome o{before};
            if (importFirst) AddImported(o.Model, values);
            o.Replaced = s.Effect(o.Model);
            if (imported && !importFirst) AddImported(o.Model, values);
            outcomes.push_back(o);
        };
        if (batchKind == 'I' && overlapped) {
            const int status = batch.Finish();
            if (status == 0) {
                EXPECT_EQ(batch.Err, "");
                add(true, true);
                add(false, true);
            } else {
                // Refused: only a sort or a Modify at the same moment may
                // make it, and it must say so.
                EXPECT_TRUE(s.Rewrite) << "an import was refused with nothing replacing the file: " << batch.Err;
                EXPECT_EQ(status, 1);
                EXPECT_NE(batch.Err.find(Replaced), std::string::npos) << batch.Err;
                ++ImportRefusals;
                add(false, false);
            }
        } else {
            add(false, false);
        }
        const Outcome* chosen = nullptr;
        if (!Settle(outcomes, chosen)) return;
        if (batchKind == 'E' && overlapped) CheckExport(batch, {&before, &Model});
        s.Check(c, overlapped);
        Refusals += Stale[copy] && s.Reopen;

        if (chosen->Replaced) Stale[1 - copy] = true;
        if (s.Kind == CopyStep::Kind::Modify || s.Kind == CopyStep::Kind::Reopen) Stale[copy] = Unsure[copy] = false;
        if (s.Kind == CopyStep::Kind::Keys && !c.records().RecordClean) Run(copy, "{F5}N{Enter}");  // unsaved values dropped
        if (s.Reopen) Reopen(copy);
    }

    // One copy opens T again while the other sorts or restructures it: the
    // opening finds the old files or the new, never the records of one in
    // the layout of the other.
    void ReopenDuringRewrite(int copy) {
        const int other = 1 - copy;
        if (Unsure[other]) Reopen(other);  // a refusal of its sort would not be foreseen
        CopyStep s = Pick(2) == 0 ? PlanSort(other) : PlanModify();
        if (s.Kind == CopyStep::Kind::Nothing) s = PlanSort(other);
        Trail.push_back(std::string(copy == 0 ? "A reopens while B: " : "B reopens while A: ") + s.What);
        ++Overlaps;
        ++RewritesOverlapped;
        const bool otherFirst = Pick(2) == 0;
        if (otherFirst) {
            EXPECT_TRUE(Begin(other, s)) << Copies[other].failure();
            if (Pick(2) == 0) usleep(static_cast<useconds_t>(Pick(3000)));
        }
        EXPECT_TRUE(Copies[copy].BeginReopen()) << Copies[copy].failure();
        if (!otherFirst) {
            if (Pick(2) == 0) usleep(static_cast<useconds_t>(Pick(3000)));
            EXPECT_TRUE(Begin(other, s)) << Copies[other].failure();
        }
        for (testing::CopyProcess& c : Copies) EXPECT_TRUE(c.Finish()) << c.failure();
        if (HasFailure()) return;
        const FileModel before = Model;
        Outcome o{Model};
        o.Replaced = s.Effect(o.Model);
        const Outcome* chosen = nullptr;
        if (!Settle({o}, chosen)) return;
        s.Check(Copies[other], false);
        Refusals += Stale[other] && s.Reopen;
        Stale[copy] = false;
        Unsure[copy] = o.Replaced;
        if (s.Kind == CopyStep::Kind::Modify) Stale[other] = Unsure[other] = false;
        if (s.Kind == CopyStep::Kind::Keys && !Copies[other].records().RecordClean) Run(other, "{F5}N{Enter}");
        if (s.Reopen) Reopen(other);
        // It shows the last record of the old files or of the new, cut in
        // the layout of its own files.
        if (Model.Records.empty()) return;
        Run(copy, "{PgUp}");
        const std::string shown = Copies[copy].records().StoredRecord;
        const bool isNew = shown == Model.Records.back();
        const bool isOld = o.Replaced && !before.Records.empty() && shown == before.Records.back();
        EXPECT_TRUE(isNew || isOld) << "the last record shown: \"" << shown << "\"";
        if (isNew != isOld) {
            Unsure[copy] = false;
            Stale[copy] = isOld;
        }
    }

    // Both copies add a record at the same moment: both go in, one after the other.
    void BothAdd() {
        std::string tag[2], keys[2];
        Trail.push_back("A and B add at once");
        for (int copy = 0; copy < 2; ++copy) {
            tag[copy] = Tag(copy == 0 ? 'A' : 'B');
            keys[copy] = "{F5}{Home}" + tag[copy] + "{F1}";
        }
        ++Overlaps;
        EXPECT_TRUE(Copies[0].Begin(keys[0]) && Copies[1].Begin(keys[1]));
        for (testing::CopyProcess& c : Copies) EXPECT_TRUE(c.Finish()) << c.failure();
        if (HasFailure()) return;
        std::vector<Outcome> outcomes(2, Outcome{Model});
        for (int first = 0; first < 2; ++first) {
            outcomes[static_cast<size_t>(first)].Model.Records.push_back(Model.Record(tag[first], ""));
            outcomes[static_cast<size_t>(first)].Model.Records.push_back(Model.Record(tag[1 - first], ""));
        }
        const Outcome* chosen = nullptr;
        if (!Settle(outcomes, chosen)) return;
        for (testing::CopyProcess& c : Copies) EXPECT_FALSE(c.Showed("another user"));
    }

    // A batch command on its own: the model exactly.
    void BatchStep() {
        BatchCommand batch;
        if (Pick(2) == 0) {
            Trail.push_back("export");
            ASSERT_TRUE(batch.Start({"--export", "T"}));
            EXPECT_EQ(batch.Finish(), 0) << batch.Err;
            CheckExport(batch, {&Model});
            return;
        }
        std::vector<std::pair<std::string, std::string>> values;
        testing::WriteBytes("LINES.CSV", ImportLines(1 + Pick(3), values));
        Trail.push_back("import of " + std::to_string(values.size()));
        ASSERT_TRUE(batch.Start({"--import", "LINES.CSV", "T"}));
        EXPECT_EQ(batch.Finish(), 0) << batch.Err;
        EXPECT_EQ(batch.Err, "");
        AddImported(Model, values);
        const Outcome* chosen = nullptr;
        Settle({Outcome{Model}}, chosen);
    }

    void Step() {
        const int who = Pick(11);
        if (who == 10) return BatchStep();
        if (who == 9 && !Stale[0] && !Stale[1] && !Unsure[0] && !Unsure[1]) return BothAdd();
        if (who == 8) return ReopenDuringRewrite(Pick(2));
        const int copy = who % 2;
        const char batchKind = Pick(5) < 3 ? 0 : (Pick(2) == 0 ? 'I' : 'E');
        CopyStepWith(copy, Plan(copy), batchKind);
    }
};

TEST_F(ThreeProcesses, EveryRecordIsItsLastVersionOrTheRefusalIsSaid) {
    const int interleavings = Interleavings();
    const auto start = std::chrono::steady_clock::now();
    for (int run = 0; run < interleavings; ++run) {
        if (run > 0 && run % 1000 == 0) {
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
            std::printf("%d interleavings in %lld s\n", run, static_cast<long long>(seconds.count()));
            std::fflush(stdout);
        }
        Reset();
        if (HasFatalFailure()) return;
        for (int step = 0; step < Steps; ++step) {
            Step();
            if (HasFailure()) {
                std::string steps;
                for (const std::string& s : Trail) steps += "\n  " + s;
                FAIL() << "interleaving " << run << ", step " << step << ":" << steps;
            }
        }
    }
    std::printf("%d interleavings of %d steps: %d at the same moment (%d of them a sort or a Modify), %d conflicts, "
                "%d refusals, %d imports refused, %d exports\n",
                interleavings, Steps, Overlaps, RewritesOverlapped, Conflicts, Refusals, ImportRefusals, Exports);
    // The interleavings did meet what they are there for.
    EXPECT_GT(Overlaps, interleavings);
    EXPECT_GT(Conflicts, interleavings / 8);
    EXPECT_GT(Refusals, interleavings / 10);
}

}  // namespace
}  // namespace vora
