/*
 * Checks how stored records follow a changed layout, first in memory, then file to file, then
 * through a complete save. ConvertRecord is tested against written-out strings and then serves as
 * the reference for ConvertRecordFile, both driven by a RecordMap. The datafile tests load a
 * design into P, change P->Fields and call SaveDesign, which has to bring the screen file and the
 * record file into the new layout together. The rest cover a failed write, a switch cut off
 * midway, and files whose names differ in case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "datafile/design_switch.h"
#include "designer/design_table.h"
#include "designer/restructure.h"
#include "designer/save_design.h"
#include "designer_fixture.h"
#include "support/file_faults.h"
#include "support/file_bytes.h"
#include "support/pad.h"
#include "support/temp_tree.h"

namespace vora {
namespace {

using testing::DesignerTest;
using testing::Pad;
using testing::ScrText;

struct ConvertCase {
    const char* What;
    // SourceIndex and NewWidth run in step over the new fields, while SourceWidth runs over the
    // old ones and gives their offsets in the record. With SourceWidth {0, 10, 8}, source field 2
    // starts at byte 10.
    std::vector<int> SourceIndex, NewWidth, SourceWidth;  // index 0 unused
    std::string Old, Expected;
};

TEST(ConvertRecord, EachFieldTakesItsSourceCutOrPadded) {
    const std::string smithJohn = Pad("Smith", 10) + Pad("John", 8);
    const ConvertCase cases[] = {
        {"unchanged", {0, 1, 2}, {0, 10, 8}, {0, 10, 8}, smithJohn, smithJohn},
        {"widen", {0, 1, 2}, {0, 15, 8}, {0, 10, 8}, smithJohn, Pad("Smith", 15) + Pad("John", 8)},
        {"narrow keeps the left", {0, 1, 2}, {0, 3, 8}, {0, 10, 8}, smithJohn, "Smi" + Pad("John", 8)},
        {"move", {0, 2, 1}, {0, 8, 10}, {0, 10, 8}, smithJohn, Pad("John", 8) + Pad("Smith", 10)},
        {"add is blank", {0, 1, 0, 2}, {0, 10, 4, 8}, {0, 10, 8}, smithJohn,
         Pad("Smith", 10) + "    " + Pad("John", 8)},
        {"remove drops the bytes", {0, 2}, {0, 8}, {0, 10, 8}, smithJohn, Pad("John", 8)},
        // Join: the first source field grows by the second, which keeps no width.
        {"join", {0, 1}, {0, 18}, {0, 18, 0}, smithJohn, Pad("Smith", 10) + Pad("John", 8)},
        // Divide at 4: the new source field 2 is the cut-off part.
        {"divide", {0, 1, 2}, {0, 4, 8}, {0, 4, 8}, "123 Main St.", "123 Main St."},
        {"width 0 field", {0, 1, 2}, {0, 0, 8}, {0, 10, 8}, smithJohn, Pad("John", 8)},
    };
    for (const auto& c : cases) {
        RecordMap map{c.SourceIndex, c.NewWidth, c.SourceWidth};
        EXPECT_EQ(ConvertRecord(c.Old, map), c.Expected) << c.What;
    }
    // Source widths 4 and 8 cut the 12 bytes after the fourth, so the blank stays with "123 " and
    // the second part starts at "Main". The table's case sees only the joined result, which equals
    // the input.
    RecordMap divided{{0, 1, 2}, {0, 4, 8}, {0, 4, 8}};
    std::string out = ConvertRecord("123 Main St.", divided);
    EXPECT_EQ(out.substr(0, 4), "123 ");
    EXPECT_EQ(out.substr(4), "Main St.");
}

// A whole file converted gives each record as ConvertRecord does, for
// generated layouts: fields moved, widened, cut, added, removed, joined.
TEST(ConvertRecordFile, EveryRecordAsConvertRecordGivesIt) {
    testing::TempTree tree;
    tree.Enter("");
    // The fixed seed gives the same layouts on every run, so the round number in a failure is
    // enough to find the case again.
    std::mt19937 random(3);
    for (int round = 0; round < 40; ++round) {
        RecordMap map;
        const int sources = 1 + static_cast<int>(random() % 8), fields = 1 + static_cast<int>(random() % 9);
        map.SourceWidth.assign(1, 0);
        // Widths run from 0 to 11, so a source field may hold no bytes at all.
        for (int k = 1; k <= sources; ++k) map.SourceWidth.push_back(static_cast<int>(random() % 12));
        map.SourceIndex.assign(1, 0);
        map.NewWidth.assign(1, 0);
        for (int i = 1; i <= fields; ++i) {
            // The index runs from 0 to sources + 1: 0 is a new field without a source, and sources
            // + 1 names a field that does not exist.
            map.SourceIndex.push_back(static_cast<int>(random() % (sources + 2)));  // some none, some past the end
            map.NewWidth.push_back(static_cast<int>(random() % 14));
        }
        // When every source width came out 0, a record has no bytes and a file of them has no
        // record count.
        if (map.OldLength() <= 0) continue;
        const int records = 1 + static_cast<int>(random() % 25000);  // often more than one read of the file
        std::string file(static_cast<size_t>(records) * static_cast<size_t>(map.OldLength()), ' ');
        for (char& c : file) c = static_cast<char>('A' + random() % 26);
        testing::WriteBytes("OLD.QBX", file);
        // Removes the output of the round before, so that it cannot be taken for this round's
        // result.
        std::filesystem::remove("NEW.QBX");
        // False is accepted only for an identity map, where the old file already has the new
        // layout. There is then no new file to compare.
        if (!ConvertRecordFile("OLD.QBX", "NEW.QBX", map)) {
            EXPECT_TRUE(map.IsIdentity()) << round;
            continue;
        }
        std::string want;
        for (int n = 0; n < records; ++n)
            want += ConvertRecord(std::string_view(file).substr(static_cast<size_t>(n) * map.OldLength(), map.OldLength()), map);
        EXPECT_TRUE(testing::ReadBytes("NEW.QBX") == want) << round;
    }
}

// The three negative cases each break one condition: the order, a width, the number of fields. In
// the last, field 1 is unchanged, but dropping field 2 shortens the record from 18 bytes to 10.
TEST(RecordMapTest, IdentityOnlyWhenNothingMovesOrResizes) {
    EXPECT_TRUE((RecordMap{{0, 1, 2}, {0, 10, 8}, {0, 10, 8}}.IsIdentity()));
    EXPECT_FALSE((RecordMap{{0, 2, 1}, {0, 10, 8}, {0, 10, 8}}.IsIdentity()));
    EXPECT_FALSE((RecordMap{{0, 1, 2}, {0, 10, 9}, {0, 10, 8}}.IsIdentity()));
    EXPECT_FALSE((RecordMap{{0, 1}, {0, 10}, {0, 10, 8}}.IsIdentity()));
}

// A two-field datafile NAMES (LAST: 10, FIRST: 8) with stored records.
struct Restructure : DesignerTest {
    // Leaves the stored design loaded in P, so a test can change P->Fields and save at once. With
    // empty records no NAMES.QBX is written, which is how a datafile without a record file is
    // made.
    void MakeDatafile(const std::string& records) {
        Write("NAMES.SCR", ScrText({"3500,\"NAMES\",1,30,2", "\"LAST:\",10,3,5,\"\"", "\"FIRST:\",8,4,5,\"\""}));
        if (!records.empty()) Write("NAMES.QBX", records);
        LoadDesign(*P, "NAMES.SCR");
    }
    std::string Rec(const std::string& last, const std::string& first) { return Pad(last, 10) + Pad(first, 8); }
};

TEST_F(Restructure, UnchangedLayoutKeepsRecordsAndCutsPartialTail) {
    const std::string recs = Rec("Smith", "John") + Rec("Jones", "Mary");
    // Two records of 18 bytes and one byte more make 37. Only the 36 bytes of whole records may
    // remain, even though no field changed.
    MakeDatafile(recs + "\x1A");
    ASSERT_TRUE(SaveDesign(*P, "NAMES.SCR"));
    EXPECT_EQ(Read("NAMES.QBX"), recs);
    EXPECT_FALSE(Exists("NAMES.QB$"));
    EXPECT_FALSE(Exists("NAMES.SW$"));
}

TEST_F(Restructure, WidenedFieldPadsEveryRecord) {
    MakeDatafile(Rec("Smith", "John") + Rec("Jones", "Mary"));
    P->Fields.At(1).Width = 15;
    ASSERT_TRUE(SaveDesign(*P, "NAMES.SCR"));
    EXPECT_EQ(Read("NAMES.QBX"), Pad("Smith", 15) + Pad("John", 8) + Pad("Jones", 15) + Pad("Mary", 8));
}

TEST_F(Restructure, AddNarrowAndRemoveInOneSave) {
    MakeDatafile(Rec("Smith", "John") + Rec("Jones", "Mary"));
    // The insertion moves LAST: to field 2 and FIRST: to field 3, and the numbers used below count
    // from there. Deleting field 2 then leaves NEW: and FIRST:.
    InsertField(*P, 1);  // a new field first
    P->Fields.At(1).Name = "NEW:";
    P->Fields.At(1).Width = 2;
    P->Fields.At(3).Width = 3;  // FIRST: narrowed
    DeleteField(*P, 2);      // LAST: removed
    ASSERT_TRUE(SaveDesign(*P, "NAMES.SCR"));
    // A record is now 5 bytes: two blanks for NEW:, which has no source, and the first three
    // letters of FIRST:.
    EXPECT_EQ(Read("NAMES.QBX"), "  Joh  Mar");
    EXPECT_EQ(Read("NAMES.SCR"),
              ScrText({"3500,\"NAMES\",1,30,2", "\"NEW:\",2,0,0,\"\"", "\"FIRST:\",3,4,5,\"\""}));
}

TEST_F(Restructure, MissingOrEmptyRecordFileIsLeftAlone) {
    MakeDatafile("");
    P->Fields.At(1).Width = 15;
    ASSERT_TRUE(SaveDesign(*P, "NAMES.SCR"));
    EXPECT_FALSE(Exists("NAMES.QBX"));
    Write("NAMES.QBX", "");
    ASSERT_TRUE(SaveDesign(*P, "NAMES.SCR"));
    EXPECT_EQ(Read("NAMES.QBX"), "");
}

TEST_F(Restructure, NewLayoutWithoutStoredFieldsLeavesRecordsAlone) {
    // These 11 bytes are no multiple of the new record length of 4, so cutting a partial tail
    // would show as well. A new design has no stored fields to convert from, and the file must
    // stay whole.
    Write("FRESH.QBX", "stray bytes");
    NewDesign(*P, "FRESH.SCR");
    P->Fields.FieldCount = 1;
    P->Fields.At(1).Name = "A:";
    P->Fields.At(1).Width = 4;
    ASSERT_TRUE(SaveDesign(*P, "FRESH.SCR"));
    EXPECT_EQ(Read("FRESH.QBX"), "stray bytes");
}

TEST_F(Restructure, SaveKeepsThePreviousScreenFileAsOld) {
    MakeDatafile(Rec("Smith", "John"));
    const std::string before = Read("NAMES.SCR");
    // An .OLD file from an earlier save is replaced by the screen file that this save supersedes.
    Write("NAMES.OLD", "older");
    P->Fields.At(1).Width = 12;
    ASSERT_TRUE(SaveDesign(*P, "NAMES.SCR"));
    EXPECT_EQ(Read("NAMES.OLD"), before);
    EXPECT_NE(Read("NAMES.SCR"), before);
}

TEST_F(Restructure, WriteFailureChangesNothing) {
    const std::string recs = Rec("Smith", "John") + Rec("Jones", "Mary");
    MakeDatafile(recs);
    const std::string scr = Read("NAMES.SCR");
    Start("{Enter}n{Enter}");  // try again once, then give up
    // The design is loaded again because Start was called again for the key script. The width is
    // changed only after that.
    LoadDesign(*P, "NAMES.SCR");
    P->Fields.At(1).Width = 15;
    // Fail the record copy's write (the two small files are written first).
    struct FaultGuard {
        // Clears the fault even when an exception leaves the test early, so that it does not reach
        // the tests that follow.
        ~FaultGuard() { platform::ClearFaults(); }
    } guard;
    platform::ClearFaults();
    // The fault has to outlast the first attempt: the script answers the first question by trying
    // again and the second with n.
    platform::InjectFault(platform::FileOp::Write, 3, ENOSPC, true);
    EXPECT_FALSE(SaveDesign(*P, "NAMES.SCR"));
    platform::ClearFaults();
    EXPECT_EQ(Read("NAMES.QBX"), recs);
    EXPECT_EQ(Read("NAMES.SCR"), scr);
    // NAMES.OLD is in the list because the previous screen file may be set aside only once the new
    // copies are complete.
    for (const char* leftover : {"NAMES.SC$", "NAMES.CA$", "NAMES.QB$", "NAMES.SW$", "NAMES.OLD"})
        EXPECT_FALSE(Exists(leftover)) << leftover;
}

// A switch cut off at each point: before the marker the old files stand,
// after it the next open completes the new ones.
TEST_F(Restructure, InterruptedSwitchIsFinishedOrUndone) {
    Write("D.SCR", "old scr");
    Write("D.QBX", "old qbx");
    Write("D.SC$", "new scr");
    Write("D.QB$", "new qbx");
    // Without D.SW$ nothing shows that the copies were finished, so they are deleted and the old
    // pair stays.
    FinishDesignSwitch("D");  // no marker: the copies were incomplete
    EXPECT_EQ(Read("D.SCR"), "old scr");
    EXPECT_EQ(Read("D.QBX"), "old qbx");
    EXPECT_FALSE(Exists("D.SC$"));
    EXPECT_FALSE(Exists("D.QB$"));

    Write("D.SC$", "new scr");
    Write("D.SW$", "x");
    // D.SC$ is now gone while the marker and D.CA$ remain. Finishing must accept the missing copy
    // as already renamed and go on with the next.
    platform::RenameFile("D.SC$", "D.SCR");  // cut off after the first rename
    Write("D.CA$", "new cal");
    FinishDesignSwitch("D");
    EXPECT_EQ(Read("D.SCR"), "new scr");
    EXPECT_EQ(Read("D.cal"), "new cal");
    // No D.QB$ was written this time, so the record file must be left as it is and not treated as
    // lost.
    EXPECT_EQ(Read("D.QBX"), "old qbx");  // its conversion was not needed
    EXPECT_FALSE(Exists("D.SW$"));
}

TEST_F(Restructure, ReportMarksReadBackAsSaved) {
    // Whether the labels carry report marks is told by the first label; a
    // blank or an "@" inside its quotes after a blank is part of the label.
    const struct {
        const char* FirstLine;
        const char* First;
        const char* Second;
    } cases[] = {
        {"\"A:\",4,3,5,\"\"", "A:", "B:"},
        {"\"@A:\",4,3,5,\"\"", "@A:", "B:"},
        {"  \"@A:\",4,3,5,\"\"", "@A:", "B:"},
        {"\" @A:\",4,3,5,\"\"", " @A:", "B:"},
    };
    // The second label has no mark in any case, so it must come back whole, whatever the first
    // label looks like.
    for (const auto& c : cases) {
        Write("MARKS.SCR", ScrText({"3500,\"\",0,0,2", c.FirstLine, "\"B:\",4,4,5,\"\""}));
        LoadDesign(*P, "MARKS.SCR");
        EXPECT_EQ(P->Fields.At(1).Name, c.First) << c.FirstLine;
        EXPECT_EQ(P->Fields.At(2).Name, c.Second) << c.FirstLine;
    }
}

TEST_F(Restructure, SwitchReplacesFilesWhateverTheirCase) {
    Write("mixed.scr", ScrText({"3500,\"\",0,0,1", "\"A:\",4,3,5,\"\""}));
    // Two records of 4 bytes, "abcd" and "wxyz". Narrowing the field to 2 keeps the left of each,
    // "ab" and "wx".
    Write("mixed.qbx", "abcdwxyz");
    LoadDesign(*P, "MIXED.SCR");
    P->Fields.At(1).Width = 2;
    ASSERT_TRUE(SaveDesign(*P, "MIXED.SCR"));
    EXPECT_EQ(Read("mixed.qbx"), "abwx");
    // Where case matters, two separate files under these names would mean that the save made a
    // second one beside the old. Where it does not, both names exist but are the same file, which
    // equivalent accepts. The exists checks come first because equivalent throws when a file is
    // missing.
    EXPECT_FALSE(std::filesystem::exists("MIXED.QBX") && std::filesystem::exists("mixed.qbx") &&
                 !std::filesystem::equivalent("MIXED.QBX", "mixed.qbx"));
}

}  // namespace
}  // namespace vora
