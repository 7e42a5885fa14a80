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

using testing::kFile;  // SMITH BOST, JONES PARI, SMITHY ROME, BROWN OSLO
using testing::Rec;

struct ExportTest : testing::DatafileTest {
    bool ended = false;  // the keys ran out while the command still asked
    Next next = Next::Stay;

    void Run(const std::string& records, const std::string& script, const std::function<Next(Program&)>& command,
             const std::vector<std::string>& query = {}) {
        Open(records, script);
        p->settings.SaveDir = "OUT/";
        std::filesystem::create_directory("OUT");
        SizeQuery(*p);
        for (size_t i = 0; i < query.size(); ++i) p->search.QueryParams[i + 1] = query[i];
        BuildClauseList(*p);
        p->records.CurrentRecord = 1;
        ReadAsShown(1);
        ended = false;
        try {
            next = command(*p);
        } catch (const platform::ScriptEnded&) {
            ended = true;
        }
    }
    void ReadAsShown(int n) {
        p->records.CurrentRecord = n;
        p->records.StoredRecord = GetRecord(*p, n);
        SplitRecord(*p, p->records.StoredRecord);
    }
    static std::string Out() { return testing::ReadBytes("OUT/X.TXT"); }
    std::string Screen() const {
        std::string s;
        for (int row = 1; row <= 25; ++row) s += TextAt(*p, row, 1, 80) + "\n";
        return s;
    }
};

TEST_F(ExportTest, CurrentRecordIsAppendedAsOneLineEachTime) {
    const std::string records = Rec("SM\"TH", "") + Rec("", "");
    Run(records, "C{Enter}{C-Right}X.TXT{Enter}", ExportCommand);
    EXPECT_FALSE(ended);
    EXPECT_EQ(Out(), "\"SM'TH\",\"\"\r\n");
    // The same record again: a second identical line, no question.
    Run(records, "{Enter}{C-Right}X.TXT{Enter}", ExportCommand);
    EXPECT_EQ(Out(), "\"SM'TH\",\"\"\r\n\"SM'TH\",\"\"\r\n");
    // The values on screen are exported, even before they are saved.
    Run(records, "C{Enter}{C-Right}X.TXT{Enter}", [](Program& prog) {
        prog.fields.At(1).Value = "  Ann ";
        return ExportCommand(prog);
    });
    EXPECT_EQ(Out(), "\"SM'TH\",\"\"\r\n\"SM'TH\",\"\"\r\n\"  Ann\",\"\"\r\n");
}

// A save directory longer than the name prompt's 67 characters is offered
// whole (the field scrolls): the file goes where the user saw it go.
TEST_F(ExportTest, ALongSaveDirectoryIsNeverCut) {
    const std::string deep = "OUT/" + std::string(40, 'D') + "/" + std::string(40, 'E') + "/";
    std::filesystem::create_directories(deep);
    const std::string records = Rec("ANN", "") + Rec("", "");
    Run(records, "C{Enter}{C-Right}X.TXT{Enter}", [&](Program& prog) {
        prog.settings.SaveDir = deep;
        return ExportCommand(prog);
    });
    EXPECT_FALSE(ended);
    EXPECT_EQ(testing::ReadBytes(deep + "X.TXT"), "\"ANN\",\"\"\r\n");
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator("OUT"))
        if (e.is_regular_file()) files.push_back(e.path().string());
    EXPECT_EQ(files, std::vector<std::string>{deep + "X.TXT"});
}

TEST_F(ExportTest, OtherAnswersOrNoNameExportNothing) {
    for (const char* keys : {"X{Enter}", "{Esc}", "C{Enter}{Esc}", "C{Enter}{C-Y}{Enter}"}) {
        Run(kFile, keys, ExportCommand);
        EXPECT_FALSE(ended) << keys;
        EXPECT_FALSE(std::filesystem::exists("OUT/X.TXT")) << keys;
    }
}

TEST_F(ExportTest, AllMatchingWritesExactlyTheMatchesAndStopsAtTheNewRecord) {
    Run(kFile, "A{Enter}{C-Right}X.TXT{Enter}", ExportCommand, {"SMITH"});
    EXPECT_FALSE(ended);
    EXPECT_EQ(Out(), "\"SMITH\",\"BOST\"\r\n\"SMITHY\",\"ROME\"\r\n");
    EXPECT_EQ(next, Next::TopOfLoop);
    EXPECT_EQ(p->records.CurrentRecord, 5);
    EXPECT_EQ(p->fields.At(1).Value, "      ");
    EXPECT_EQ(p->search.SearchPos, 0);
    // Without a query every record goes out, the last one too.
    std::filesystem::remove("OUT/X.TXT");
    Run(kFile, "A{Enter}{C-Right}X.TXT{Enter}", ExportCommand);
    EXPECT_EQ(Out(), "\"SMITH\",\"BOST\"\r\n\"JONES\",\"PARI\"\r\n\"SMITHY\",\"ROME\"\r\n\"BROWN\",\"OSLO\"\r\n");
}

TEST_F(ExportTest, AllMatchingWithoutAMatchAsksNoName) {
    Run(kFile, "A{Enter}", ExportCommand, {"NOBODY"});
    EXPECT_FALSE(ended);  // no prompt waited for a key
    EXPECT_EQ(p->records.CurrentRecord, 5);
    EXPECT_FALSE(std::filesystem::exists("OUT/X.TXT"));
    EXPECT_EQ(Screen().find("Enter filename"), std::string::npos);
}

TEST_F(ExportTest, AllMatchingAsksToSaveAnUnsavedRecordFirst) {
    // Esc at the save question cancels the export; the edit stays.
    Run(kFile, "A{Enter}{Esc}", [](Program& prog) {
        prog.fields.At(1).Value = "EDITED";
        prog.records.RecordClean = false;
        return ExportCommand(prog);
    });
    EXPECT_FALSE(ended);
    EXPECT_EQ(next, Next::Stay);
    EXPECT_EQ(p->fields.At(1).Value, "EDITED");
    EXPECT_FALSE(std::filesystem::exists("OUT/X.TXT"));
}

TEST_F(ExportTest, RecordSetAppendsOverwritesOrEscapes) {
    const std::vector<int> order = {3, 1};
    const std::vector<int> fields = {2, 1};
    auto exportSet = [&](Program& prog) {
        ExportRecordSet(prog, order, fields);
        return Next::Stay;
    };
    const std::string lines = "\"ROME\",\"SMITHY\"\r\n\"BOST\",\"SMITH\"\r\n";
    Run(kFile, "{C-Right}X.TXT{Enter}", exportSet);  // a new file: no question
    EXPECT_EQ(Out(), lines);
    Run(kFile, "{C-Right}X.TXT{Enter}{Enter}", exportSet);  // "A" is the preset
    EXPECT_EQ(Out(), lines + lines);
    Run(kFile, "{C-Right}X.TXT{Enter}o{Enter}", exportSet);
    EXPECT_EQ(Out(), lines);
    Run(kFile, "{C-Right}X.TXT{Enter}{Esc}", exportSet);
    EXPECT_EQ(Out(), lines);
    EXPECT_FALSE(ended);
    EXPECT_EQ(p->screen.depth, 0);  // every box closed
}

TEST_F(ExportTest, AWriteErrorIsToldAndTheExportGoesOn) {
    std::optional<testing::AtWait> told;
    Run(kFile, "A{Enter}{C-Right}X.TXT{Enter}{Esc}", [&](Program& prog) {
        platform::InjectFault(platform::FileOp::Write, 1, ENOSPC, false);
        // The message waits for a key.
        told.emplace(*console, 10,
                     [&] { EXPECT_NE(Screen().find("Disk space or Write error"), std::string::npos); });
        return ExportCommand(prog);
    });
    EXPECT_FALSE(ended);
}

TEST_F(ExportTest, CharsetUtf8WritesTheLettersAsUnicodeElseTheStoredBytes) {
    // E-acute and u-umlaut in code page 437.
    const std::string records = Rec("CAF\x90", "Z\x81R") + Rec("", "");
    Run(records, "C{Enter}{C-Right}X.TXT{Enter}", ExportCommand);
    EXPECT_EQ(Out(), "\"CAF\x90\",\"Z\x81R\"\r\n");
    std::filesystem::remove("OUT/X.TXT");
    Open(records, "C{Enter}{C-Right}X.TXT{Enter}");
    p->settings.Charset = "UTF-8";
    p->settings.SaveDir = "OUT/";
    ReadAsShown(1);
    ExportCommand(*p);
    EXPECT_EQ(Out(), "\"CAF\xC3\x89\",\"Z\xC3\xBCR\"\r\n");
}

}  // namespace
}  // namespace vora
