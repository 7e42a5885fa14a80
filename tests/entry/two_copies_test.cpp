// Two copies of the program, each in a process of its own, on one datafile,
// their keys interleaved at random: adding, editing, deleting, replacing and
// restructuring (Modify).
// A model of the file says what each write must do from what that copy
// showed when the user typed: every record written once, or the user told.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "entry/copy_process.h"

namespace vora {
namespace {

constexpr int Interleavings = 200;
constexpr int StepsEach = 30;

constexpr const char* Changed = "was changed by another user - save as a new record ? (Y/n)";
constexpr const char* Deleted = "was deleted by another user - save as a new record ? (Y/n)";
constexpr const char* Replaced = "Datafile replaced or removed by another user";

struct TwoCopiesInterleaved : testing::DatafileTest {
    testing::CopyProcess A, B;
    std::vector<std::string> Model;  // the records the file must hold
    int CityWidth = 4;
    int Tags = 0;
    int Conflicts = 0, Refusals = 0;  // how often the interleavings met each
    bool Stale[2] = {false, false};  // the copy's open RecordFile was replaced by a Modify
    std::mt19937 Rng{20260314};

    void TearDown() override {
        A.Stop();
        B.Stop();
        testing::DatafileTest::TearDown();
    }
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Rng); }
    std::string Tag(int copy) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%c%05d", copy == 0 ? 'A' : 'B', ++Tags);
        return buf;
    }
    testing::CopyProcess& Of(int copy) { return copy == 0 ? A : B; }

    // Fresh files, opened afresh by both copies (which keep running: a fork
    // for every interleaving would take most of the test's time).
    void Reset() {
        Tree.Clear();
        Model.clear();
        for (int i = 1; i <= 6; ++i) Model.push_back(testing::Rec2("R" + std::to_string(i), "C"));
        std::string records;
        for (const std::string& r : Model) records += r;
        CityWidth = 4;
        Stale[0] = Stale[1] = false;
        testing::WriteBytes("T.SCR", testing::ScreenFileText(testing::TwoFields));
        testing::WriteBytes("T.QBX", records);
        for (testing::CopyProcess* c : {&A, &B}) ASSERT_TRUE(c->Running() ? c->Reopen() : c->Start()) << c->failure();
    }
    // As Reset, with `stored` as the records (a file the model does not follow).
    void ResetTo(const std::string& stored) {
        Reset();
        testing::WriteBytes("T.QBX", stored);
        for (testing::CopyProcess* c : {&A, &B}) ASSERT_TRUE(c->Reopen()) << c->failure();
    }
    // The records as a count sees them: whole records, the blank tail cut.
    std::string FileNow() const { return testing::RecordsAsCounted(CityWidth); }
    std::string ModelText() const {
        std::string s;
        for (const std::string& r : Model) s += r;
        return s;
    }
    // Whether the record the copy shows is still record n of the file.
    bool StillStored(const testing::CopyProcess& c) const {
        const testing::CopyView& r = c.records();
        const int n = r.CurrentRecord;
        return n >= 1 && n <= static_cast<int>(Model.size()) && Model[static_cast<size_t>(n - 1)] == r.StoredRecord;
    }
    void Reopen(int copy) {
        EXPECT_TRUE(Of(copy).Reopen()) << Of(copy).failure();
        Stale[copy] = false;
    }
    void Run(testing::CopyProcess& c, const std::string& keys) {
        EXPECT_TRUE(c.Run(keys)) << c.failure() << " on " << keys;
    }

    // One step of one copy; returns a description for failure messages.
    std::string Step(int copy) {
        testing::CopyProcess& c = Of(copy);
        const testing::CopyView& r = c.records();
        const bool onNew = r.StoredRecord.empty();
        const int what = Pick(10);
        if (what <= 2) {  // move, sometimes after the cache has expired
            const char* moves[] = {"{PgUp}", "{PgDn}", "{F5}"};
            const std::string keys = std::string(Pick(4) == 0 ? "{Wait 31}" : "") + moves[Pick(3)];
            Run(c, keys);
            if (!Stale[copy] && keys.find("{F5}") != std::string::npos) {
                EXPECT_EQ(r.CurrentRecord, static_cast<int>(Model.size()) + 1) << "F5 shows the record after the last";
                EXPECT_TRUE(r.StoredRecord.empty());
            }
            return keys;
        }
        if (what <= 5) {  // type over the name and save
            const std::string tag = Tag(copy);
            const std::string typed = onNew ? testing::Rec2(tag) + std::string(static_cast<size_t>(CityWidth - 4), ' ')
                                            : tag + r.StoredRecord.substr(6);
            const int n = r.CurrentRecord;
            const bool conflict = !Stale[copy] && !onNew && !StillStored(c);
            const bool gone = n > static_cast<int>(Model.size());
            const bool saveAsNew = Pick(2) == 0;
            std::string keys = "{Home}" + tag + "{F1}";
            if (conflict) keys += saveAsNew ? "Y{Enter}" : "N{Enter}";
            Run(c, keys);
            Conflicts += conflict;
            Refusals += Stale[copy];
            if (Stale[copy]) {
                EXPECT_TRUE(c.Showed(Replaced)) << "a save into a replaced file is refused";
            } else if (conflict) {
                EXPECT_TRUE(c.Showed(gone ? Deleted : Changed)) << "asked before record " << n << " is overwritten";
                if (saveAsNew) Model.push_back(typed);
            } else {
                EXPECT_FALSE(c.Showed("another user")) << "record " << n;
                if (onNew) {
                    Model.push_back(typed);
                } else {
                    Model[static_cast<size_t>(n - 1)] = typed;
                }
            }
            if (!c.records().RecordClean) Run(c, "{F5}N{Enter}");  // the unsaved values are dropped
            if (Stale[copy]) Reopen(copy);
            return keys + (conflict ? " (conflict)" : "");
        }
        if (what <= 7) {  // delete
            if (onNew || r.CurrentRecord == r.NextRecordNumber) return "no delete on the new record";
            const int n = r.CurrentRecord;
            const bool unchanged = StillStored(c);
            Conflicts += !unchanged && !Stale[copy];
            Run(c, "{C-F5}Y{Enter}");
            if (Stale[copy]) {
                EXPECT_TRUE(c.Showed(Replaced));
                Reopen(copy);
            } else if (!unchanged) {
                EXPECT_TRUE(c.Showed("by another user")) << "record " << n << " is not deleted";
            } else {
                Model[static_cast<size_t>(n - 1)] = Model.back();
                Model.pop_back();
            }
            return "delete " + std::to_string(n) + (unchanged ? "" : " (changed)");
        }
        if (what == 8) {  // replace every city
            const std::string city = "T" + std::to_string(Pick(100));
            const std::string keys = "{S-F3}{Down}{Enter}{Enter}" + city + "{Enter}{Esc}N{Enter}";
            Run(c, keys);
            if (Stale[copy]) {
                EXPECT_TRUE(c.Showed(Replaced));
                Reopen(copy);
            } else {
                std::string stored = city;
                stored.resize(static_cast<size_t>(CityWidth), ' ');
                for (std::string& rec : Model) rec = rec.substr(0, 6) + stored;
            }
            return keys;
        }
        // Modify: this copy leaves its datafile, widens CITY by one and opens it again.
        if (CityWidth >= 7) return "no further Modify";
        EXPECT_TRUE(c.Modify()) << c.failure();
        ++CityWidth;
        for (std::string& rec : Model) rec += ' ';
        Stale[copy] = false;
        Stale[1 - copy] = true;
        return "Modify";
    }
};

TEST_F(TwoCopiesInterleaved, EveryRecordIsWrittenOnceOrTheUserIsTold) {
    for (int run = 0; run < Interleavings; ++run) {
        Reset();
        if (HasFatalFailure()) return;
        std::vector<std::string> steps;
        for (int step = 0; step < 2 * StepsEach; ++step) {
            const int copy = Pick(2);
            steps.push_back(std::string(copy == 0 ? "A " : "B ") + Step(copy));
            if (HasFailure() || FileNow() != ModelText()) {
                std::string trail;
                for (const std::string& s : steps) trail += "\n  " + s;
                FAIL() << "interleaving " << run << ", step " << step << "\nfile:  \"" << FileNow()
                       << "\"\nmodel: \"" << ModelText() << "\"" << trail;
            }
        }
    }
    // The interleavings did meet what they are there for.
    EXPECT_GT(Conflicts, Interleavings);
    EXPECT_GT(Refusals, 10);
}

// Both copies adding records as fast as they can at the same moment: every
// record goes in once, none over another's.
TEST_F(TwoCopiesInterleaved, AppendsAtTheSameMomentAllGoIn) {
    constexpr int Each = 300;
    Reset();
    std::string keys[2];
    for (int copy = 0; copy < 2; ++copy)
        for (int i = 0; i < Each; ++i) keys[copy] += "{F5}{Home}" + Tag(copy) + "{F1}";
    ASSERT_TRUE(A.Begin(keys[0]));
    ASSERT_TRUE(B.Begin(keys[1]));
    ASSERT_TRUE(A.Finish()) << A.failure();
    ASSERT_TRUE(B.Finish()) << B.failure();
    const std::string file = FileNow();
    ASSERT_EQ(file.size(), (Model.size() + 2 * Each) * 10);
    std::set<std::string> names;
    for (size_t at = Model.size() * 10; at < file.size(); at += 10) names.insert(file.substr(at, 6));
    EXPECT_EQ(names.size(), 2u * Each) << "a record was written over another";
}

// One copy replaces the record file of a datafile of many records (Modify,
// or sorting it) while the other keeps adding to it: every record the other
// was not told about is in the new file.
TEST_F(TwoCopiesInterleaved, RecordsAddedWhileTheFileIsReplacedAreKeptOrRefused) {
    struct Case {
        const char* What;
        size_t RecordLength;
        bool (*Begin)(testing::CopyProcess&);
    };
    const Case cases[] = {
        {"Modify", 11, [](testing::CopyProcess& c) { return c.BeginModify(); }},
        // F6 makes field 1 the sort field.
        {"sort", 10, [](testing::CopyProcess& c) { return c.Begin("{F6}{A-F8}Y{Enter}"); }},
    };
    for (const Case& c : cases) {
        ResetTo(testing::Records(30000));
        if (HasFatalFailure()) return;
        ASSERT_TRUE(c.Begin(A));
        // B saves until it is told the file was replaced, which the first
        // save after A is done must be.
        std::vector<std::string> saved;
        bool aDone = false, refused = false;
        while (!refused) {
            const bool lastTry = aDone;
            aDone = aDone || A.Done();
            const std::string tag = Tag(1);
            ASSERT_TRUE(B.Run("{F5}{Home}" + tag + "{F1}")) << B.failure();
            refused = B.Showed(Replaced);
            if (!refused) saved.push_back(tag);
            ASSERT_TRUE(refused || !lastTry) << c.What << ": a save after it was done went into the old file";
        }
        ASSERT_TRUE(A.Finish()) << A.failure();
        const std::string file = testing::ReadBytes("T.QBX");
        ASSERT_EQ(file.size() % c.RecordLength, 0u) << c.What;
        std::set<std::string> names;
        for (size_t at = 0; at < file.size(); at += c.RecordLength) names.insert(file.substr(at, 6));
        EXPECT_EQ(names.size(), 30000 + saved.size()) << c.What;
        for (const std::string& tag : saved) EXPECT_TRUE(names.count(tag)) << c.What << ": " << tag << " was saved and is gone";
    }
}

// One copy restructures the datafile while the other keeps storing a
// macro in it (which rewrites the ScreenFile): the ScreenFile ends in the
// new layout, never put back in the old one.
TEST_F(TwoCopiesInterleaved, AMacroStoredDuringAModifyKeepsTheNewLayout) {
    ResetTo(testing::Records(30000));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(B.Run("{C-F9}{A-A}first{Enter}x{C-F9}")) << B.failure();
    ASSERT_TRUE(A.BeginModify());
    for (bool aDone = false, lastTry = false; !lastTry;) {
        lastTry = aDone;
        aDone = aDone || A.Done();
        ASSERT_TRUE(B.Run("{C-F9}{A-A}y{Enter}{Enter}x{C-F9}")) << B.failure();
    }
    ASSERT_TRUE(A.Finish()) << A.failure();
    FieldTable t;
    ASSERT_TRUE(ParseScreenFile(testing::ReadBytes("T.SCR"), t, LoadPurpose::DataEntry));
    EXPECT_EQ(t.At(2).Width, 5) << "the ScreenFile went back to the layout before the Modify";
    EXPECT_EQ(testing::ReadBytes("T.QBX").size(), 30000u * 11);
}

// Both copies storing macros at the same moment: every macro is in the
// ScreenFile and in the catalogue, none left out by the other's rewrite.
TEST_F(TwoCopiesInterleaved, MacrosStoredAtTheSameMomentAreAllKept) {
    Reset();
    std::string keys[2];
    for (int k = 0; k < 24; ++k) {
        const char letter = static_cast<char>('A' + k);
        const std::string description = std::string("Macro") + letter;
        keys[k % 2] += std::string("{C-F9}{A-") + letter + "}" + description + "{Enter}x{C-F9}";
    }
    ASSERT_TRUE(A.Begin(keys[0]));
    ASSERT_TRUE(B.Begin(keys[1]));
    ASSERT_TRUE(A.Finish()) << A.failure();
    ASSERT_TRUE(B.Finish()) << B.failure();
    FieldTable t;
    ASSERT_TRUE(ParseScreenFile(testing::ReadBytes("T.SCR"), t, LoadPurpose::DataEntry));
    std::string codes;
    for (int k = 1; k <= t.MacroCount; ++k) codes += std::to_string(t.MacroKey[k]) + " ";
    EXPECT_EQ(t.MacroCount, 24) << "a macro was left out of the ScreenFile: " << codes;
    const std::string catalogue = testing::ReadBytes("MACROS.QBX");
    for (int k = 0; k < 24; ++k) {
        const std::string description = std::string("Macro") + static_cast<char>('A' + k);
        EXPECT_NE(catalogue.find(description), std::string::npos) << description << " is not in the catalogue";
    }
}

}  // namespace
}  // namespace vora
