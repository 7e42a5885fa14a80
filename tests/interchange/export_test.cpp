/*
 * Runs the export commands on small two-field datafiles with scripted keys and compares the
 * resulting file byte for byte. Run opens a datafile, fills the query, loads record 1 as the
 * screen would and then hands the program to the command under test. Within one test the directory
 * OUT stays in place between runs, so a later run meets the file an earlier one wrote. Several
 * tests rely on this to tell appending from overwriting.
 */
#include "interchange/export.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>

#include "datafile/datafile_fixture.h"
#include "search/query.h"
#include "search/two_field_records.h"
#include "support/at_wait.h"
#include "support/file_faults.h"

namespace vora {
namespace {

using testing::TwoFieldFile;  // SMITH BOST, JONES PARI, SMITHY ROME, BROWN OSLO
using testing::Rec;

struct ExportTest : testing::DatafileTest {
    vora::Next Next = Next::Stay;

    // `command` is called last, so a test can still change settings, field values or faults in it
    // after the set-up is complete. create_directory accepts a directory that exists, which lets a
    // test call Run again.
    void Run(const std::string& records, const std::string& script, const std::function<vora::Next(Program&)>& command,
             const std::vector<std::string>& query = {}) {
        Open(records, script);
        P->Settings.SaveDir = "OUT/";
        std::filesystem::create_directory("OUT");
        SizeQuery(*P);
        // Query slots count from 1: {"SMITH"} fills slot 1, for the first field. BuildClauseList
        // has to come after this loop to see the values.
        for (size_t i = 0; i < query.size(); ++i) P->Search.QueryParams[i + 1] = query[i];
        BuildClauseList(*P);
        P->Records.CurrentRecord = 1;
        ReadAsShown(1);
        Next = command(*P);
    }
    // Sets the number, the stored bytes and the split field values together, so that the command
    // finds them in agreement.
    void ReadAsShown(int n) {
        P->Records.CurrentRecord = n;
        P->Records.StoredRecord = GetRecord(*P, n);
        SplitRecord(*P, P->Records.StoredRecord);
    }
    static std::string Out() { return testing::ReadBytes("OUT/X.TXT"); }
    std::string Screen() const {
        std::string s;
        for (int row = 1; row <= 25; ++row) s += TextAt(*P, row, 1, 80) + "\n";
        return s;
    }
};

TEST_F(ExportTest, CurrentRecordIsAppendedAsOneLineEachTime) {
    const std::string records = Rec("SM\"TH", "") + Rec("", "");
    Run(records, "C{Enter}{C-Right}X.TXT{Enter}", ExportCommand);
    // A quote inside a value becomes an apostrophe, and the blanks that pad the stored field are
    // dropped.
    EXPECT_EQ(Out(), "\"SM'TH\",\"\"\r\n");
    // The same record again: a second identical line, no question.
    Run(records, "{Enter}{C-Right}X.TXT{Enter}", ExportCommand);
    // The second script answers the first question with Enter alone, so the current record is also
    // the preset choice.
    EXPECT_EQ(Out(), "\"SM'TH\",\"\"\r\n\"SM'TH\",\"\"\r\n");
    // The values on screen are exported, even before they are saved.
    Run(records, "C{Enter}{C-Right}X.TXT{Enter}", [](Program& prog) {
        prog.Fields.At(1).Value = "  Ann ";
        return ExportCommand(prog);
    });
    // Trailing blanks go but leading ones stay: "  Ann " is written as "  Ann".
    EXPECT_EQ(Out(), "\"SM'TH\",\"\"\r\n\"SM'TH\",\"\"\r\n\"  Ann\",\"\"\r\n");
}

// A save directory longer than the name prompt's 67 characters is offered
// whole (the field scrolls): the file goes where the user saw it go.
TEST_F(ExportTest, ALongSaveDirectoryIsNeverCut) {
    // 4 + 41 + 41 = 86 characters, well over the 67 that the prompt shows.
    const std::string deep = "OUT/" + std::string(40, 'D') + "/" + std::string(40, 'E') + "/";
    std::filesystem::create_directories(deep);
    const std::string records = Rec("ANN", "") + Rec("", "");
    Run(records, "C{Enter}{C-Right}X.TXT{Enter}", [&](Program& prog) {
        // Set here because Run has already put "OUT/" into SaveDir.
        prog.Settings.SaveDir = deep;
        return ExportCommand(prog);
    });
    EXPECT_EQ(testing::ReadBytes(deep + "X.TXT"), "\"ANN\",\"\"\r\n");
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator("OUT"))
        if (e.is_regular_file()) files.push_back(e.path().string());
    // Listing the whole tree also catches a file written to some other place under OUT.
    EXPECT_EQ(files, std::vector<std::string>{deep + "X.TXT"});
}

TEST_F(ExportTest, OtherAnswersOrNoNameExportNothing) {
    // In order: an unknown answer, Esc at the question, Esc at the name, and a name emptied before
    // Enter.
    for (const char* keys : {"X{Enter}", "{Esc}", "C{Enter}{Esc}", "C{Enter}{C-Y}{Enter}"}) {
        Run(TwoFieldFile, keys, ExportCommand);
        EXPECT_FALSE(std::filesystem::exists("OUT/X.TXT")) << keys;
    }
}

TEST_F(ExportTest, AllMatchingWritesExactlyTheMatchesAndStopsAtTheNewRecord) {
    Run(TwoFieldFile, "A{Enter}{C-Right}X.TXT{Enter}", ExportCommand, {"SMITH"});
    EXPECT_EQ(Out(), "\"SMITH\",\"BOST\"\r\n\"SMITHY\",\"ROME\"\r\n");
    EXPECT_EQ(Next, Next::TopOfLoop);
    // Four records are stored, so 5 is the number of the blank new record.
    EXPECT_EQ(P->Records.CurrentRecord, 5);
    EXPECT_EQ(P->Fields.At(1).Value, "      ");
    EXPECT_EQ(P->Search.SearchPos, 0);
    // Without a query every record goes out, the last one too.
    std::filesystem::remove("OUT/X.TXT");
    Run(TwoFieldFile, "A{Enter}{C-Right}X.TXT{Enter}", ExportCommand);
    EXPECT_EQ(Out(), "\"SMITH\",\"BOST\"\r\n\"JONES\",\"PARI\"\r\n\"SMITHY\",\"ROME\"\r\n\"BROWN\",\"OSLO\"\r\n");
}

TEST_F(ExportTest, AllMatchingWithoutAMatchAsksNoName) {
    Run(TwoFieldFile, "A{Enter}", ExportCommand, {"NOBODY"});  // no prompt waits for a key
    EXPECT_EQ(P->Records.CurrentRecord, 5);
    EXPECT_FALSE(std::filesystem::exists("OUT/X.TXT"));
    EXPECT_EQ(Screen().find("Enter filename"), std::string::npos);
}

TEST_F(ExportTest, AllMatchingAsksToSaveAnUnsavedRecordFirst) {
    // Esc at the save question cancels the export; the edit stays.
    Run(TwoFieldFile, "A{Enter}{Esc}", [](Program& prog) {
        prog.Fields.At(1).Value = "EDITED";
        // The changed value alone is not enough: this flag marks the record as unsaved and brings
        // up the save question.
        prog.Records.RecordClean = false;
        return ExportCommand(prog);
    });
    EXPECT_EQ(Next, Next::Stay);
    EXPECT_EQ(P->Fields.At(1).Value, "EDITED");
    EXPECT_FALSE(std::filesystem::exists("OUT/X.TXT"));
}

TEST_F(ExportTest, RecordSetAppendsOverwritesOrEscapes) {
    // Records and fields go out in the order given here: record 3 with field 2 first gives
    // "ROME","SMITHY".
    const std::vector<int> order = {3, 1};
    const std::vector<int> fields = {2, 1};
    auto exportSet = [&](Program& prog) {
        ExportRecordSet(prog, order, fields);
        return Next::Stay;
    };
    const std::string lines = "\"ROME\",\"SMITHY\"\r\n\"BOST\",\"SMITH\"\r\n";
    Run(TwoFieldFile, "{C-Right}X.TXT{Enter}", exportSet);  // a new file: no question
    EXPECT_EQ(Out(), lines);
    Run(TwoFieldFile, "{C-Right}X.TXT{Enter}{Enter}", exportSet);  // "A" is the preset
    EXPECT_EQ(Out(), lines + lines);
    // Two copies of the lines are in the file by now, so finding one copy proves that "o" replaced
    // them.
    Run(TwoFieldFile, "{C-Right}X.TXT{Enter}o{Enter}", exportSet);
    EXPECT_EQ(Out(), lines);
    Run(TwoFieldFile, "{C-Right}X.TXT{Enter}{Esc}", exportSet);
    EXPECT_EQ(Out(), lines);
    EXPECT_EQ(P->Screen.Depth, 0);  // every box closed
}

TEST_F(ExportTest, AWriteErrorIsToldAndTheExportGoesOn) {
    // Declared outside the command so that it outlives the call. Nine keys come before the message
    // (A, Enter, Ctrl-Right, five for the name, Enter), so the check belongs to wait 10.
    std::optional<testing::AtWait> told;
    Run(TwoFieldFile, "A{Enter}{C-Right}X.TXT{Enter}{Esc}", [&](Program& prog) {
        // Armed inside the command, so that no write during the set-up can use up the fault.
        platform::InjectFault(platform::FileOp::Write, 1, ENOSPC, false);
        // The message waits for a key.
        told.emplace(*Console, 10,
                     [&] { EXPECT_NE(Screen().find("Disk space or Write error"), std::string::npos); });
        return ExportCommand(prog);
    });
}

TEST_F(ExportTest, CharsetUtf8WritesTheLettersAsUnicodeElseTheStoredBytes) {
    // E-acute and u-umlaut in code page 437.
    const std::string records = Rec("CAF\x90", "Z\x81R") + Rec("", "");
    Run(records, "C{Enter}{C-Right}X.TXT{Enter}", ExportCommand);
    EXPECT_EQ(Out(), "\"CAF\x90\",\"Z\x81R\"\r\n");
    std::filesystem::remove("OUT/X.TXT");
    // Repeats by hand the part of Run that exporting the current record needs.
    Open(records, "C{Enter}{C-Right}X.TXT{Enter}");
    P->Settings.Charset = "UTF-8";
    P->Settings.SaveDir = "OUT/";
    ReadAsShown(1);
    ExportCommand(*P);
    // Byte 90 becomes U+00C9, in UTF-8 C3 89, and byte 81 becomes U+00FC, in UTF-8 C3 BC.
    EXPECT_EQ(Out(), "\"CAF\xC3\x89\",\"Z\xC3\xBCR\"\r\n");
}

}  // namespace
}  // namespace vora
