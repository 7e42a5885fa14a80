#include "interchange/import_into.h"

#include <gtest/gtest.h>

#include "datafile/datafile_fixture.h"
#include "interchange/delimited_text.h"
#include "search/two_field_records.h"
#include "support/at_wait.h"
#include "ui/keys.h"

namespace vora {
namespace {

using testing::Rec;  // NAME: (6) and CITY: (4)

struct ImportIntoTest : testing::DatafileTest {
    bool KeysUsed = false;  // the import read every key of the script
    std::string Stored = Rec("OLD", "ONE");

    // Opens T with one record and runs the import as the data entry loop does.
    // `checks`, when given, run while the import waits after the keys of
    // `script`, and `closing` answers it then.
    void Run(const std::string& source, const std::string& script, const std::string& closing = "",
             const std::function<void()>& checks = nullptr) {
        testing::WriteBytes("IN.TXT", source);
        Open(Stored, script);
        P->Records.CurrentRecord = 1;
        std::optional<testing::AtScriptEnd> waiting;
        if (checks) waiting.emplace(*Console, closing, checks);
        ImportIntoDatafile(*P);
        while (ImportActive(*P)) ImportStep(*P);
        KeysUsed = Console->Finished();
        if (waiting && !waiting->Ran()) GetKey(*P);  // the loop's next wait, showing what the import left
    }
    std::string Screen() const {
        std::string s;
        for (int row = 1; row <= 25; ++row) s += TextAt(*P, row, 1, 80) + "\n";
        return s;
    }
    bool Shows(const std::string& text) const { return Screen().find(text) != std::string::npos; }
};

const std::string Source = "\"Ann\",\"Rome\"\r\nBob,Oslo,Extra\r\n\r\n\"Carolina\",\"x\"\n";

TEST_F(ImportIntoTest, WithoutConfirmationEveryLineIsANewRecord) {
    Run(Source, " IN.TXT{Enter}n{Enter}{Enter}", "{Esc}", [&] {
        EXPECT_TRUE(Shows("1 value cut to fit, 1 line had items beyond the last field"));
        EXPECT_EQ(TextAt(*P, 25, 73, 3), " 5 ");
    });
    EXPECT_TRUE(KeysUsed);
    EXPECT_FALSE(ImportActive(*P));
    EXPECT_EQ(File(), Stored + Rec("Ann", "Rome") + Rec("Bob", "Oslo") + Rec("Caroli", "x"));
    // It ends on the blank new record, and a note says what did not fit.
    EXPECT_EQ(P->Records.CurrentRecord, 5);
    EXPECT_EQ(P->Fields.At(1).Value, "      ");
}

TEST_F(ImportIntoTest, WithConfirmationOnlyYesStoresAndEscAsksToAbort) {
    // Yes to Ann, Enter (no) to Bob, Esc at Carolina, then yes to abort.
    const std::string lines = Source + "Dan,Bonn\r\n";
    Run(lines, "IN.TXT{Enter}{Enter}{Enter}y{Enter}{Enter}{Esc}y{Enter}");
    EXPECT_TRUE(KeysUsed);
    EXPECT_FALSE(ImportActive(*P));
    EXPECT_EQ(File(), Stored + Rec("Ann", "Rome"));
    // Esc at the question, then no to aborting: the import goes on with the next line.
    Run(lines, "IN.TXT{Enter}{Enter}{Enter}{Esc}{Enter}{Enter}y{Enter}y{Enter}");
    EXPECT_EQ(File(), Stored + Rec("Caroli", "x") + Rec("Dan", "Bonn"));
}

TEST_F(ImportIntoTest, TheRecordAskedAboutIsShownOnTheScreen) {
    bool asked = false;
    Run(Source, "IN.TXT{Enter}{Enter}{Enter}", "{Esc}y{Enter}", [&] {
        asked = true;
        EXPECT_TRUE(ImportActive(*P));
        EXPECT_TRUE(Shows("Import this record ? (y/N)"));
        EXPECT_EQ(TextAt(*P, 3, 10, 6), "Ann   ");
        EXPECT_EQ(TextAt(*P, 4, 10, 4), "Rome");
        EXPECT_EQ(TextAt(*P, 25, 73, 3), " 2 ");
    });
    EXPECT_TRUE(asked);
}

TEST_F(ImportIntoTest, EscTypedAheadAsksToAbort) {
    Run(Source, "IN.TXT{Enter}n{Enter}{Enter}{Ahead}{Esc}y{Enter}");
    EXPECT_FALSE(ImportActive(*P));
    EXPECT_EQ(File(), Stored);
}

TEST_F(ImportIntoTest, NoImportWithoutAFileOrAYes) {
    struct Case {
        const char* Keys;
        const char* Shown;    // the last thing asked, while it waits
        const char* Closing;  // the keys that answer it
    } cases[] = {
        {"IN.TXT{Enter}{Enter}n{Enter}", "", ""},
        {"IN.TXT{Enter}{Enter}{Esc}", "", ""},
        {"{Enter}", "", ""},
        {"NOPE.TXT{Enter}", "Can't find NOPE.TXT", "{Enter}{Esc}"},
        {"NOPE.TXT{Enter}{Enter}{Esc}", "", ""},
    };
    for (const Case& c : cases) {
        if (*c.Shown) {
            Run(Source, c.Keys, c.Closing, [&] { EXPECT_TRUE(Shows(c.Shown)) << c.Keys; });
        } else {
            Run(Source, c.Keys);
        }
        EXPECT_FALSE(ImportActive(*P)) << c.Keys;
        EXPECT_EQ(File(), Stored) << c.Keys;
    }
}

TEST_F(ImportIntoTest, AFullDatafileEndsTheImport) {
    Stored = testing::Records(MaxRecords - 1);
    // The last free record is stored and told; the next line cannot be and ends the import.
    Run("a,b\r\nc,d\r\ne,f\r\n", "IN.TXT{Enter}n{Enter}{Enter}{Enter}{Enter}");
    EXPECT_FALSE(ImportActive(*P));
    EXPECT_EQ(File(), Stored + Rec("a", "b"));
}

TEST_F(ImportIntoTest, TextFromOtherProgramsIsReadAsCodePage437WithANote) {
    Run("\xEF\xBB\xBF\"caf\xC3\xA9\",\"\xE2\x82\xAC"
        "5\"\r\n",
        "IN.TXT{Enter}n{Enter}{Enter}", "{Esc}", [&] { EXPECT_TRUE(Shows("1 character became \"?\"")); });
    EXPECT_EQ(File(), Stored + Rec("caf\x82", "?5"));
}

TEST_F(ImportIntoTest, AFileWithALineTooLongIsRefusedBeforeAnyRecord) {
    // The message waits for its key.
    Run("Ann,Rome\r\n" + std::string(MaxLineBytes + 1, 'x') + "\r\n", "IN.TXT{Enter}n{Enter}{Enter}", "{Enter}",
        [&] { EXPECT_TRUE(Shows("Line 2 too long to import - Maximum is 65,536 characters")); });
    EXPECT_FALSE(ImportActive(*P));
    EXPECT_EQ(File(), Stored);
}

}  // namespace
}  // namespace vora
