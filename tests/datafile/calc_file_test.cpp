#include <gtest/gtest.h>

#include "datafile/calc_file.h"
#include "datafile/datafile_fixture.h"
#include "program/program.h"

namespace vora {
namespace {

std::string Block(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* l : lines) s += std::string(l) + '\0';
    return s;
}

FieldTable Table(std::initializer_list<const char*> names) {
    FieldTable t;
    t.Resize(static_cast<int>(names.size()));
    t.FieldCount = static_cast<int>(names.size());
    int k = 0;
    for (const char* n : names) t.At(++k).Name = n;
    return t;
}

TEST(CalcFile, StripCalcComment) {
    struct Case {
        const char* In;
        const char* Out;
    } cases[] = {
        {"  A = B + 1   ## add one  ", "A = B + 1"},
        {"##whole line", "##whole line"},  // a comment at the start is kept as it is
        {"   ", ""},
        {"X##", "X"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(StripCalcComment(c.In), c.Out) << c.In;
}

TEST(CalcFile, SectionsInAnyOrderWithTerminators) {
    FieldTable t = Table({"TOTAL:", "DUE:", "QTY:"});
    ParseCalcFile("due:   ## header comment\r\nDATE\r\neob\r\n"
                  "VARIABLES:\r\nRATE = 2\r\nEOB\r\n"
                  "TOTAL:\r\n  QTY: * RATE   ## the price\r\nEOB\r\n",
                  t);
    EXPECT_EQ(t.Header.Calculation, Block({"RATE = 2"}));
    EXPECT_EQ(t.At(1).Calculation, Block({"QTY: * RATE"}));
    EXPECT_EQ(t.At(2).Calculation, Block({"DATE"}));
    EXPECT_EQ(t.At(3).Calculation, "");
}

TEST(CalcFile, BlankLineEndsABlockAndLaterLinesAreReadAsHeaders) {
    // LF-only line ends, as a file edited by hand on this system may have.
    FieldTable t = Table({"A:", "B:"});
    ParseCalcFile("NOBODY:\nA:\nEOB\nA:\n1\n\nB:\n2\nEOB\n", t);
    // NOBODY: names no field; its lines are read as headers, so the first A: gets an empty
    // block and the second one "1"; "B:" after the blank line is read as a header.
    EXPECT_EQ(t.At(1).Calculation, Block({"1"}));
    EXPECT_EQ(t.At(2).Calculation, Block({"2"}));
}

TEST(CalcFile, FieldsSharingANameTakeBlocksInTurn) {
    FieldTable t = Table({"X:", "X:", "Y:"});
    ParseCalcFile("X:\r\nfirst\r\nEOB\r\nsecond\r\nEOB\r\nY:\r\nthird\r\nEOB\r\n", t);
    EXPECT_EQ(t.At(1).Calculation, Block({"first"}));
    EXPECT_EQ(t.At(2).Calculation, Block({"second"}));
    EXPECT_EQ(t.At(3).Calculation, Block({"third"}));
}

TEST(CalcFile, NamesAreComparedTrimmedAndWithoutComments) {
    // The header is trimmed and loses its comment before the comparison; a
    // name with blanks around it or a "##" in it must be taken the same way,
    // or its calculation is lost the first time the design is saved.
    FieldTable t = Table({" PAD: ", "RATE ## per hour", "##KEEP"});
    ParseCalcFile("PAD:\r\n1\r\nEOB\r\nrate\r\n2\r\nEOB\r\n##keep\r\n3\r\nEOB\r\n", t);
    EXPECT_EQ(t.At(1).Calculation, Block({"1"}));
    EXPECT_EQ(t.At(2).Calculation, Block({"2"}));
    EXPECT_EQ(t.At(3).Calculation, Block({"3"}));
}

TEST(CalcFile, NulInsideALineIsABlank) {
    // A NUL would end the line early inside the CalcBlock and cut the block.
    FieldTable t = Table({"A:"});
    ParseCalcFile(std::string("A:\r\nx =\0\0 1\r\ny = 2\r\nEOB\r\n", 25), t);
    EXPECT_EQ(t.At(1).Calculation, Block({"x =   1", "y = 2"}));
}

TEST(CalcFile, EndOfFileEndsTheLastBlock) {
    FieldTable t = Table({"A:"});
    ParseCalcFile("\"A:\"\r\nx = 1\r\ny = 2\x1A garbage", t);
    EXPECT_EQ(t.At(1).Calculation, Block({"x = 1", "y = 2"}));
}

struct CalcFileOnDisk : testing::DatafileTest {};

TEST_F(CalcFileOnDisk, LoadedWithTheScreenFileInAnyCase) {
    testing::WriteBytes("t.cal", "NAME:\r\nDATE\r\nEOB\r\n");
    Open("");
    EXPECT_EQ(P->Fields.At(1).Calculation, Block({"DATE"}));
    EXPECT_EQ(P->Fields.At(2).Calculation, "");

    std::filesystem::remove("t.cal");
    LoadScreenFile(*P);  // no CalcFile: no calculations
    EXPECT_EQ(P->Fields.At(1).Calculation, "");
}

// The opening reads the directory once for the leftovers and the CalcFile;
// a CalcFile another copy puts in place after that read, while the
// ScreenFile is read, is still found.
TEST_F(CalcFileOnDisk, MadeWhileTheScreenFileIsReadIsLoaded) {
    Make(testing::TwoFields, nullptr);
    bool made = false;
    platform::RunBeforeOp(1, [&] {  // the opening of the ScreenFile
        testing::WriteBytes("T.cal", "NAME:\r\nDATE\r\nEOB\r\n");
        made = true;
    });
    ASSERT_TRUE(LoadScreenFile(*P));
    ASSERT_TRUE(made);
    EXPECT_EQ(P->Fields.At(1).Calculation, Block({"DATE"}));
}

}  // namespace
}  // namespace vora
