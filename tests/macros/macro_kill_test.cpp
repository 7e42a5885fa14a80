// Recording macros over and over, killed with SIGKILL at random moments:
// the datafile always opens with all its fields and every macro stored
// before, the catalogue keeps whole records and describes no macro that is
// not stored.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <random>
#include <thread>

#include "macro_fixture.h"
#include "support/killed_child.h"
#include "ui/keys.h"

namespace vora {
namespace {

using testing::FieldSpec;
using testing::MacroLine;

constexpr int KeptMacros = 20;        // macros on Alt-Q ... Alt-P and Alt-A ... that stay
constexpr uint8_t Redone = key::AltM;  // recorded again and again

// Reset writes the starting files, RunChild records over them in a child process, and ExpectWhole
// then reads in the parent what the child left.
struct MacroKillTest : testing::MacroTest {
    std::vector<FieldSpec> Fields;
    std::vector<std::string> Kept;
    std::string Catalogue;

    void SetUp() override {
        MacroTest::SetUp();
        for (int i = 1; i <= 200; ++i)
            Fields.push_back({"F" + std::to_string(i) + ":", 10, 2 + i % 20, 1 + (i / 20) * 8, "prompt"});
        for (int k = 0; k < KeptMacros; ++k) {
            const int code = k < 10 ? key::AltQ + k : key::AltA + (k - 10);  // not 26, the end mark
            Kept.push_back(MacroLine(static_cast<uint8_t>(code), "keep " + std::to_string(k) + "\xFF\xFA"));
            // One record for each kept macro, in the same order: 20 * 79 = 1580 bytes that must
            // stay unchanged at the front of the file.
            Catalogue += CatalogueRecord("T", code, "kept");
        }
    }
    void Reset() {
        std::vector<std::string> macros = Kept;
        // Alt-M goes last so that the kept macros load at 1 to 20, where ExpectWhole looks for
        // them. It has no catalogue record yet: a macro without a description is allowed, the
        // reverse is not.
        macros.push_back(MacroLine(Redone, "first"));
        testing::WriteBytes("T.SCR", testing::ScreenFileText(Fields, "TEST", macros));
        testing::WriteBytes("T.QBX", "");
        testing::WriteBytes("MACROS.QBX", Catalogue);
    }
    // The child: Alt-M recorded again, with a new description, many times.
    [[noreturn]] void RecordAgainAndAgain() {
        std::string script;
        // One round starts recording, picks Alt-M, accepts the overwriting, enters a description
        // from d0 to d59, records k and stops.
        for (int i = 0; i < 60; ++i) script += "{C-F9}{A-M}y{Enter}d" + std::to_string(i) + "{Enter}k{C-F9}";
        StartProgram(script);
        InitWindowing(*P);
        P->Settings.DatafileName = "T";
        if (!LoadScreenFile(*P)) _exit(1);
        OpenRecordFile(*P);
        RunEntry();
        // _exit ends the child at once, without static destructors and without returning into the
        // test run it shares with the parent.
        _exit(0);
    }
    bool RunChild(std::optional<std::chrono::microseconds> delay) {
        return testing::RunKilledChild([this] { RecordAgainAndAgain(); }, delay);
    }
    void ExpectWhole(int run) {
        FieldTable t;
        const std::string scr = Scr();
        ASSERT_TRUE(ParseScreenFile(scr, t, LoadPurpose::DataEntry)) << "run " << run << ": T does not open";
        ASSERT_EQ(t.FieldCount, static_cast<int>(Fields.size())) << "run " << run;
        for (size_t i = 0; i < Fields.size(); ++i) ASSERT_EQ(t.At(i + 1).Name, Fields[i].Label) << "run " << run;
        int redone = 0;
        for (int k = 1; k <= t.MacroCount; ++k) {
            if (k <= KeptMacros) {
                EXPECT_EQ(MacroLine(t.MacroKey[k], t.MacroText[k]), Kept[static_cast<size_t>(k - 1)]) << "run " << run;
            } else {
                EXPECT_EQ(t.MacroKey[k], Redone) << "run " << run;
                ++redone;
            }
        }
        // The loop above compares only the macros that loaded, so with 15 of them it could still
        // pass; the count catches the loss.
        EXPECT_GE(t.MacroCount, KeptMacros) << "run " << run;
        // Alt-M itself may be missing after a kill, but it must not be there twice.
        EXPECT_LE(redone, 1) << "run " << run;
        const std::string qbx = testing::ReadBytes("MACROS.QBX");
        // A record cut off after 40 bytes would make 1620 bytes, a remainder of 40.
        EXPECT_EQ(qbx.size() % 79, 0u) << "run " << run;
        EXPECT_EQ(qbx.substr(0, Catalogue.size()), Catalogue) << "run " << run;
        // Each round writes over the same Alt-M record, so the file grows by one record at most,
        // to 1659 bytes.
        EXPECT_LE(qbx.size(), Catalogue.size() + 79) << "run " << run;
        // A description is never left without its macro.
        if (qbx.size() > Catalogue.size()) {
            EXPECT_EQ(redone, 1) << "run " << run << ": Alt-M catalogued, not stored";
        }
    }
};

TEST_F(MacroKillTest, DatafileAlwaysOpensWithItsFieldsAndMacros) {
    Reset();
    const auto start = std::chrono::steady_clock::now();
    // The run without a kill shows that the script really stores macros, and the time it takes
    // bounds the random delays.
    ASSERT_TRUE(RunChild(std::nullopt));
    const auto full =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    ExpectWhole(0);
    EXPECT_EQ(LoadedMacros().back(), (std::pair<int, std::string>{Redone, "k"}));
    EXPECT_NE(testing::ReadBytes("MACROS.QBX").find("d59"), std::string::npos);

    std::mt19937 random(2024);
    // The seed is fixed, but the range follows the measured time, so the moments differ from one
    // execution to the next.
    std::uniform_int_distribution<long> moment(0, full.count());
    for (int run = 1; run <= 20; ++run) {
        Reset();
        RunChild(std::chrono::microseconds(moment(random)));
        ExpectWhole(run);
        // A failed ASSERT leaves only ExpectWhole, so the loop has to ask for it to stop.
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace vora
