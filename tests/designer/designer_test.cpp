/*
 * Plays scripted key presses into the datafile designer on a headless console, then compares the
 * files it leaves and the screen it draws with exact expected values. A script has to walk the
 * whole way out of the designer: in these tests `{Esc}{Enter}` at the command menu saves and
 * `{Esc}n` leaves without saving. Where the screen matters, a check runs once the script is used
 * up, and a second string of keys then closes the designer. Program and console are new for each
 * run, while files in the temporary directory stay for the rest of the test, so one run can build
 * what the next one modifies.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "datafile/screen_file.h"
#include "designer/designer.h"
#include "designer_fixture.h"
#include "support/at_wait.h"

namespace vora {
namespace {

using testing::DesignerTest;
using testing::ScrText;

// Repeats one key token, so `Keys("{Up}", 22)` moves a block from row 23, where new ones start, to
// row 1.
std::string Keys(const char* key, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += key;
    return s;
}

struct Designer : DesignerTest {
    // Runs `script` through "Create" (data directory: the test directory).
    // `checks`, when given, run while the designer waits after those keys,
    // and `closing` answers it then.
    void Create(const std::string& script, const std::function<void()>& checks = nullptr,
                const std::string& closing = "") {
        Start(script);
        P->Settings.DataDir = Dir.string() + "/";
        // Built after Start, which replaces the console this refers to, and kept in the function's
        // scope so that it is still in place while CreateDatafile runs.
        std::optional<testing::AtScriptEnd> waiting;
        if (checks) waiting.emplace(*Console, closing, checks);
        CreateDatafile(*P);
    }
    // The same for an existing file. It is opened by its bare name, which works because SetUp made
    // the test directory the current one, so DataDir is not set here.
    void Modify(const std::string& screenFile, const std::string& script, const std::function<void()>& checks = nullptr,
                const std::string& closing = "") {
        Start(script);
        std::optional<testing::AtScriptEnd> waiting;
        if (checks) waiting.emplace(*Console, closing, checks);
        ModifyDatafile(*P, screenFile);
    }
    // The full 80 columns, for searching text whose exact column a test does not want to fix.
    std::string Row(int row) { return TextAt(*P, row, 1, 80); }
};

// Header, three fields placed with the arrows and sized, a prompt with a
// double quote, a calculation and a "VARIABLES:" block, then saved.
const std::string BuildNewdata =
    "{Enter}"                                                                  // Filename : NEWDATA
    "hCUSTOMERS{Enter}" + Keys("{Up}", 22) + Keys("{Right}", 30) + "{Enter}"  // header at 1, 31
    "a@NAME:{Enter}" + Keys("{Up}", 20) + Keys("{Right}", 4) + "{Enter}" + Keys("{Right}", 20) + "{Enter}"
    "a#AMOUNT$:{Enter}" + Keys("{Up}", 18) + Keys("{Right}", 4) + "{Enter}" + Keys("{Right}", 11) +
    "{Left}{Enter}"
    "aCODE:{Enter}{Enter}{Enter}"                   // stays at 23, 1 with width 0
    "u{Enter}Full \"name\"{Enter}{Esc}"             // prompt of NAME
    "c{Down}{Enter}10*[RATE]{Enter}{Esc}"           // calculation of AMOUNT$
    "{End}{Enter}RATE=3{Enter}{Esc}{Esc}"           // the VARIABLES block
    "{Esc}{Enter}";                                 // Save file ? Y

TEST_F(Designer, BuildsADatafileFromNothing) {
    Create(BuildNewdata);
    // The positions follow from the key counts: NAME goes from row 23 up 20 to row 3 and from
    // column 1 right 4 to column 5. AMOUNT$ is widened 11 times and narrowed once, which gives 10.
    EXPECT_EQ(Read("NEWDATA.SCR"), ScrText({"3500,\"CUSTOMERS\",1,31,3", "\"@NAME:\",20,3,5,\"Full 'name'\"",
                                             "\"#AMOUNT$:\",10,5,5,\"\"", "\"CODE:\",0,23,1,\"\""}));
    // The VARIABLES block comes first although it was typed last, and fields without a calculation
    // get no block.
    EXPECT_EQ(Read("NEWDATA.cal"), "VARIABLES:\r\nRATE=3\r\nEOB\r\nAMOUNT$:\r\n10*[RATE]\r\nEOB\r\n");
    // A new design has no records and no earlier version to keep, so neither file may appear.
    EXPECT_FALSE(Exists("NEWDATA.QBX"));
    EXPECT_FALSE(Exists("NEWDATA.OLD"));

    FieldTable t;
    ASSERT_TRUE(ParseScreenFile(Read("NEWDATA.SCR"), t, LoadPurpose::DataEntry));
    EXPECT_EQ(t.FieldCount, 3);
    EXPECT_EQ(t.Header.Text, "CUSTOMERS");
    EXPECT_EQ(t.At(1).Name, "NAME:");
    // The reader gives the column of the data, not of the label: 5 plus the five characters of
    // "NAME:".
    EXPECT_EQ(t.At(1).Column, 10);
    EXPECT_EQ(t.At(1).Prompt, "Full 'name'");
    EXPECT_EQ(t.DefaultList, (std::vector<int>{1}));
    EXPECT_EQ(t.TotalList, (std::vector<int>{2}));
    // 20 + 10 + 0, as CODE was left without a width.
    EXPECT_EQ(t.RecordLength, 30);
    EXPECT_TRUE(P->Settings.DatafileName.empty());
}

TEST_F(Designer, ModifyingWithoutChangesWritesTheSameFiles) {
    Create(BuildNewdata);
    const std::string scr = Read("NEWDATA.SCR"), cal = Read("NEWDATA.cal");
    Modify("NEWDATA.SCR", "{Esc}{Enter}");
    EXPECT_EQ(Read("NEWDATA.SCR"), scr);  // marks and the header carried through
    EXPECT_EQ(Read("NEWDATA.cal"), cal);
    // Saving keeps the previous screen file under .OLD, even when the new one is identical.
    EXPECT_EQ(Read("NEWDATA.OLD"), scr);
}

TEST_F(Designer, ShowsTheDesignAndTheCommandMenu) {
    Write("SHOW.SCR", ScrText({"3500,\"HEAD\",1,10,2", "\"@A:\",5,3,4,\"\"", "\"B:\",3,3,20,\"\""}));
    const auto shown = [&] {
        EXPECT_EQ(TextAt(*P, 1, 10, 4), "HEAD");
        EXPECT_EQ(CellAt(*P, 1, 10).Attr, P->Settings.HighlightAttr);
        EXPECT_EQ(TextAt(*P, 3, 4, 2), "A:");  // the label without its mark
        // The label takes columns 4 and 5, so the five data columns are 6 to 10 and column 11 is
        // plain text again.
        EXPECT_EQ(CellAt(*P, 3, 6).Attr, P->Settings.DataAttr);
        EXPECT_EQ(CellAt(*P, 3, 11).Attr, P->Settings.TextAttr);
        EXPECT_NE(Row(6).find("SHOW"), std::string::npos);  // the name on the menu frame
        EXPECT_NE(Row(7).find("Add Field"), std::string::npos);
        EXPECT_NE(Row(16).find("Divide field"), std::string::npos);
    };
    Modify("SHOW.SCR", "", shown, "{Esc}n");
}

TEST_F(Designer, PlacingAndSizingKeepTheirLimits) {
    // A block at row 23 cannot go down; Left stops at column 1; Right stops
    // with the last character in column 79; a data area ends at column 80.
    Create("{Enter}aX:{Enter}{Down}{Left}{Enter}" + Keys("{Right}", 90) + "{Enter}"
           "aLONG:{Enter}" + Keys("{Up}", 30) + Keys("{Right}", 90) + "{Enter}{Enter}"
           "{Esc}{Enter}");
    // "X:" fills columns 1 and 2, leaving 3 to 80 for data, a width of 78. "LONG:" starts at 75 so
    // that its fifth character is in column 79. It was added second but is written first, because
    // fields are stored in screen order and row 1 precedes row 23.
    EXPECT_EQ(Read("NEWDATA.SCR"),
              ScrText({"3500,\"\",0,0,2", "\"LONG:\",0,1,75,\"\"", "\"X:\",78,23,1,\"\""}));
}

TEST_F(Designer, HelpLinesAndWidthWhileSizing) {
    const auto sizing = [&] {
        EXPECT_EQ(TextAt(*P, 24, 2, 55), "Use the cursor to size the datafield, then press Enter.");
        EXPECT_EQ(TextAt(*P, 25, 73, 1), "3");
        // "CITY:" ends in column 5, so a width of 3 colours columns 6 to 8 and no further.
        EXPECT_EQ(CellAt(*P, 23, 8).Attr, P->Settings.DataAttr);
        EXPECT_EQ(CellAt(*P, 23, 9).Attr, P->Settings.TextAttr);
    };
    Create("{Enter}aCITY:{Enter}{Enter}{Right}{Right}{Right}", sizing, "{Enter}{Esc}n");
}

TEST_F(Designer, OnlyAdjacentFieldsJoin) {
    Write("J.SCR", ScrText({"3500,\"\",0,0,3", "\"A:\",5,3,1,\"\"", "\"B:\",5,4,1,\"\"", "\"C:\",5,4,20,\"\""}));
    const std::string before = Read("J.SCR");
    // The space that follows in both scripts dismisses this message; the first Escape then leaves
    // the field selection and the second the menu.
    const auto refused = [&] { EXPECT_NE(Row(11).find("Only adjacent fields may be joined."), std::string::npos); };
    Modify("J.SCR", "j{Enter}", refused, " {Esc}{Esc}n");   // the first field
    Modify("J.SCR", "j{Enter} {Down}{Enter} {Esc}{Esc}n");  // first, then B after A on another row
    EXPECT_EQ(Read("J.SCR"), before);
    // A refused join must not save on its way, so there is no .OLD file either.
    EXPECT_FALSE(Exists("J.OLD"));
}

TEST_F(Designer, JoinConcatenatesTheRecordsAndStaysSavedAfterNo) {
    Write("P.SCR", ScrText({"3500,\"\",0,0,2", "\"LAST:\",10,3,1,\"\"", "\"FIRST:\",8,3,20,\"\""}));
    Write("P.QBX", "Smith     John    Jones     Mary    ");
    Modify("P.SCR", "j{Down}{Enter}{Esc}{Esc}n");
    // The joined width is 10 + 8 = 18 under the first field's label. It is on disk despite the
    // final "n", which only declines saving the design still in memory.
    EXPECT_EQ(Read("P.SCR"), ScrText({"3500,\"\",0,0,1", "\"LAST:\",18,3,1,\"\""}));
    // The two fields already lay side by side in each 18-byte record, so joining them leaves the
    // bytes as they were.
    EXPECT_EQ(Read("P.QBX"), "Smith     John    Jones     Mary    ");
}

TEST_F(Designer, DivideSplitsTheDataAtTheNewWidth) {
    Write("S.SCR", ScrText({"3500,\"\",0,0,1", "\"STREET:\",12,3,1,\"\""}));
    Write("S.QBX", "123 Main St.");
    // The second part is placed above the first, so it comes first in the record.
    Modify("S.SCR", "d{Enter}" + Keys("{Right}", 4) + "{Enter}NAME:{Enter}" + Keys("{Up}", 22) +
                        Keys("{Right}", 19) + "{Enter}{Esc}{Esc}n");
    // Of the 12 characters the first part keeps 4 and the new field gets the other 8. The records
    // have to follow the new field order, or each field would read the other's data.
    EXPECT_EQ(Read("S.SCR"), ScrText({"3500,\"\",0,0,2", "\"NAME:\",8,1,20,\"\"", "\"STREET:\",4,3,1,\"\""}));
    EXPECT_EQ(Read("S.QBX"), "Main St.123 ");
}

TEST_F(Designer, DividingToTheOldWidthChangesNothing) {
    Write("S.SCR", ScrText({"3500,\"\",0,0,1", "\"STREET:\",4,3,1,\"\""}));
    Write("S.QBX", "abcdefgh");
    const std::string before = Read("S.SCR");
    // Four steps take up the whole width of 4, so nothing is left for a second field and the
    // script supplies no label for one.
    Modify("S.SCR", "d{Enter}" + Keys("{Right}", 4) + "{Enter}{Esc}{Esc}n");
    EXPECT_EQ(Read("S.SCR"), before);
    EXPECT_EQ(Read("S.QBX"), "abcdefgh");
    EXPECT_EQ(Read("S.OLD"), before);  // the design was saved on the way
}

TEST_F(Designer, RenamingAFieldRewritesReferences) {
    Write("R.SCR", ScrText({"3500,\"\",0,0,3", "\"City\",10,3,1,\"\"", "\"RATE\",5,4,1,\"\"",
                            "\"TOTAL\",8,5,1,\"\""}));
    Write("R.cal", "TOTAL\r\n[city]*rate\r\nEOB\r\nRATE\r\n[other]*2\r\nEOB\r\n");
    Modify("R.SCR", "n{Enter}Town{Enter}{Esc}{Esc}{Enter}");
    // References match in any case: `[city]` takes the new name and a bare `rate` the field's own
    // spelling. `[other]` names no field and stays. The blocks come out in field order, so RATE
    // now precedes TOTAL.
    EXPECT_EQ(Read("R.cal"), "RATE\r\n[other]*2\r\nEOB\r\nTOTAL\r\n[Town]*RATE\r\nEOB\r\n");
}

TEST_F(Designer, EmptyHeaderRemovesIt) {
    Write("H.SCR", ScrText({"3500,\"TITLE\",2,5,1", "\"A:\",5,3,1,\"\""}));
    // Escape empties the header text, and the saved position falls back from 2, 5 to 0, 0 with it.
    Modify("H.SCR", "h{Esc}{Esc}{Enter}");
    EXPECT_EQ(Read("H.SCR"), ScrText({"3500,\"\",0,0,1", "\"A:\",5,3,1,\"\""}));
}

TEST_F(Designer, FieldLimitIs250) {
    std::string scr = "3500,\"\",0,0,250\r\n";
    for (int i = 1; i <= 250; ++i) scr += "\"F" + std::to_string(i) + ":\",1,1,1,\"\"\r\n";
    Write("M.SCR", scr + "\x1A");
    // The table is already full, so the attempt to add must leave the count at 250 and the file
    // readable.
    Modify("M.SCR", "aEXTRA:{Enter}{Esc}{Enter}");
    FieldTable t;
    ASSERT_TRUE(ParseScreenFile(Read("M.SCR"), t, LoadPurpose::DataEntry));
    EXPECT_EQ(t.FieldCount, 250);
}

TEST_F(Designer, SixtyFourCalculationLinesAtMost) {
    std::string cal = "A:\r\n";
    for (int i = 1; i <= 64; ++i) cal += "X" + std::to_string(i) + "\r\n";
    Write("C.SCR", ScrText({"3500,\"\",0,0,1", "\"A:\",5,3,1,\"\""}));
    Write("C.cal", cal + "EOB\r\n");
    // The block already holds 64 lines, so Ins may not add another. The design is saved
    // afterwards, so the comparison sees what the designer wrote and not the untouched input.
    Modify("C.SCR", "c{Enter}{F10}{Ins}{Esc}{Esc}{Esc}{Enter}");
    EXPECT_EQ(Read("C.cal"), cal + "EOB\r\n");
}

TEST_F(Designer, RemoveAndLeaveWithoutSaving) {
    Write("X.SCR", ScrText({"3500,\"\",0,0,2", "\"A:\",5,3,1,\"\"", "\"B:\",5,4,1,\"\""}));
    const std::string before = Read("X.SCR");
    const auto removed = [&] {
        EXPECT_EQ(TextAt(*P, 3, 1, 2), "  ");
        EXPECT_EQ(TextAt(*P, 4, 1, 2), "B:");
    };
    Modify("X.SCR", "r{Enter}{Esc}", removed, "{Esc}n");
    // Unlike a join or a divide, a removal lives only in memory until the design is saved.
    EXPECT_EQ(Read("X.SCR"), before);
}

TEST_F(Designer, CreateOnAnExistingNameModifies) {
    Write("OLDONE.SCR", ScrText({"3500,\"\",0,0,1", "\"A:\",5,3,1,\"\""}));
    Create("oldone{Enter}{Enter}{Esc}{Enter}");
    // The name typed in lower case found the existing file; the .OLD copy shows that it was opened
    // and saved as a modification.
    EXPECT_EQ(Read("OLDONE.OLD"), ScrText({"3500,\"\",0,0,1", "\"A:\",5,3,1,\"\""}));
    Create("{Esc}");  // an empty name returns
    EXPECT_FALSE(Exists("NEWDATA.SCR"));
}

TEST_F(Designer, RenameMovesTheDatafilesFiles) {
    Write("OLD1.SCR", "s");
    Write("OLD1.QBX", "q");
    // The lower-case name checks that a file is found in any case; it still arrives as NEW1.cal.
    Write("old1.cal", "c");
    Write("TAKEN.SCR", "t");
    Start("NEW1{Enter}");
    RenameDatafile(*P, "OLD1");
    EXPECT_EQ(Read("NEW1.SCR"), "s");
    EXPECT_EQ(Read("NEW1.QBX"), "q");
    EXPECT_EQ(Read("NEW1.cal"), "c");
    EXPECT_FALSE(Exists("OLD1.SCR"));
    Start("TAKEN{Enter}");
    RenameDatafile(*P, "NEW1");
    // Start gives a new console, so the bell count begins at 0 for each attempt.
    EXPECT_EQ(Bells(), 1);
    EXPECT_EQ(Read("TAKEN.SCR"), "t");
    // A name with a dot is refused as well, and the files stay under their old name.
    Start("A.B{Enter}");
    RenameDatafile(*P, "NEW1");
    EXPECT_EQ(Bells(), 1);
    EXPECT_TRUE(Exists("NEW1.SCR"));
}

TEST_F(Designer, RenameCarriesEveryFileOfTheDatafileOrNone) {
    const char* files[] = {"OLD1.SCR", "OLD1.QBX", "OLD1.cal", "OLD1.xfr", "OLD1.OLD"};
    // Each file holds its own name, so a lost or swapped file shows up in the comparison.
    for (const char* f : files) Write(f, f);
    // A file of the new name left by another datafile (here its records) refuses the rename.
    Write("NEW1.QBX", "other");
    Start("NEW1{Enter}");
    // The result is the name the datafile has afterwards, so a refusal returns the old one. Only
    // the records file clashes, yet none of the five may move.
    EXPECT_EQ(RenameDatafile(*P, "OLD1"), "OLD1");
    EXPECT_EQ(Bells(), 1);
    for (const char* f : files) EXPECT_EQ(Read(f), f) << f;
    EXPECT_EQ(Read("NEW1.QBX"), "other");

    std::filesystem::remove("NEW1.QBX");
    Start("NEW1{Enter}");
    EXPECT_EQ(RenameDatafile(*P, "OLD1"), "NEW1");
    for (const char* f : files) {
        // Drops the four characters of "OLD1" and keeps the extension.
        const std::string moved = "NEW1" + std::string(f).substr(4);
        EXPECT_EQ(Read(moved), f) << moved;
        EXPECT_FALSE(Exists(f)) << f;
    }
}

}  // namespace
}  // namespace vora
