#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "datafile/screen_file.h"
#include "platform/headless_console.h"
#include "program/control.h"
#include "program/program.h"
#include "record_view/record_screen.h"
#include "support/temp_tree.h"
#include "ui/keys.h"

namespace vora {
namespace {

// Callers pass the lines bare, since the CR LF and the closing 1Ah byte are added here. A
// different tail can replace that byte.
std::string Scr(std::initializer_list<std::string> lines, std::string tail = "\x1A") {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s + tail;
}

TEST(ScreenFile, CurrentFormatWithMarksAndPrompts) {
    FieldTable t;
    std::string bytes = Scr({"3500,\"CUSTOMERS\",1,30,3", "\"@NAME:\",30,3,5,\"Full name\"",
                             "\"@#AMOUNT:\",8,4,5,\"\"", "\"#CITY:\",10,5,5,\"Town, or city\""});
    ASSERT_TRUE(ParseScreenFile(bytes, t, LoadPurpose::DataEntry));
    EXPECT_EQ(t.FieldCount, 3);
    EXPECT_EQ(t.FieldCapacity, 3);
    EXPECT_EQ(t.HasHeaderRecord, 1);
    EXPECT_EQ(t.Header.Text, "CUSTOMERS");
    EXPECT_EQ(t.Header.Row, 1);
    EXPECT_EQ(t.Header.Column, 30);
    EXPECT_EQ(t.At(1).Name, "NAME:");
    EXPECT_EQ(t.At(1).Column, 10);  // label column + label length
    EXPECT_EQ(t.At(1).Prompt, "Full name");
    EXPECT_EQ(t.At(2).Name, "AMOUNT:");
    EXPECT_EQ(t.At(3).Prompt, "Town, or city");
    EXPECT_EQ(t.At(1).Value, std::string(30, ' '));
    EXPECT_EQ(t.RecordLength, 48);
    EXPECT_EQ(t.DefaultList, (std::vector<int>{1, 2}));
    EXPECT_EQ(t.ReportList, (std::vector<int>{1, 2}));
    EXPECT_EQ(t.TotalList, (std::vector<int>{2, 3}));
    EXPECT_EQ(t.At(3).Name, "CITY:");  // a total mark alone is removed too
}

TEST(ScreenFile, OlderFormatHasNoHeaderAndNoPrompts) {
    FieldTable t;
    ASSERT_TRUE(ParseScreenFile(Scr({"2", "\"NAME:\",20,3,5", "\"CITY:\",10,4,5"}), t, LoadPurpose::DataEntry));
    EXPECT_EQ(t.HasHeaderRecord, 0);
    EXPECT_EQ(t.Header.Row, 1);
    EXPECT_EQ(t.Header.Column, 1);
    EXPECT_EQ(t.At(1).Prompt, "");
    EXPECT_EQ(t.DefaultList, (std::vector<int>{1, 2}));  // no list mark: every field
}

TEST(ScreenFile, DesignerGetsFullCapacityAndHeaderZeroBecomesOne) {
    FieldTable t;
    ASSERT_TRUE(ParseScreenFile(Scr({"3500,\"\",0,7,1", "\"A:\",5,3,5,\"\""}), t, LoadPurpose::Designer));
    EXPECT_EQ(t.FieldCapacity, 250);
    EXPECT_EQ(t.Header.Row, 1);
    EXPECT_EQ(t.Header.Column, 1);
}

TEST(ScreenFile, ColumnsWrapAndRowsStopAt24) {
    FieldTable t;
    ASSERT_TRUE(ParseScreenFile(Scr({"3500,\"H\",1,1,2", "\"LONGLABEL:\",5,3,75,\"\"", "\"Z:\",5,30,5,\"\""}), t,
                                LoadPurpose::DataEntry));
    EXPECT_EQ(t.At(1).Row, 4);
    EXPECT_EQ(t.At(1).Column, 5);  // 75 + 10 = 85 -> next row, column 5
    EXPECT_EQ(t.At(2).Row, 24);
}

// Positions a hand-edited file may hold: a data column past 80 goes on in
// the next row (column - 80) however far out it lies, rows past 24 are row
// 24, and positions before row 1 or column 1 are taken as 1.
TEST(ScreenFile, PositionsOffTheScreenAreBroughtOntoIt) {
    struct Case {
        const char* Row;
        const char* Col;
        int WantRow, WantCol;  // of the data area, after the 5-character label
    } cases[] = {
        {"3", "85", 4, 10},             // the label itself starts in the next row
        {"3", "80", 4, 5},
        {"3", "76", 4, 1},              // 76 + 5 = 81: column 1 of the next row ...
        {"3", "75", 3, 80},             // ... and 80 still on its own row
        {"3", "245", 6, 10},            // three rows on
        {"30", "85", 24, 10},           // rows past 24 are drawn on row 24
        {"3", "2147483647", 24, 52},    // (2147483647 + 5 - 1) % 80 + 1, far below: row 24
        {"3", "-2147483648", 3, 6},     // column 1
        {"2147483647", "5", 24, 10},
        {"-7", "5", 1, 10},
        {"0", "0", 1, 6},
        {"24", "2147483647", 24, 52},   // no row below 24
    };
    for (const Case& c : cases) {
        FieldTable t;
        ASSERT_TRUE(ParseScreenFile(Scr({"3500,\"H\",2147483647,-2147483647,1",
                                         std::string("\"NAME:\",6,") + c.Row + "," + c.Col + ",\"\""}),
                                    t, LoadPurpose::DataEntry))
            << c.Row << "," << c.Col;
        EXPECT_EQ(t.At(1).Row, c.WantRow) << c.Row << "," << c.Col;
        EXPECT_EQ(t.At(1).Column, c.WantCol) << c.Row << "," << c.Col;
        EXPECT_EQ(t.Header.Row, 24);
        EXPECT_EQ(t.Header.Column, 1);
    }
}

TEST(ScreenFile, MacroLines) {
    FieldTable t;
    std::string macros;
    macros += std::string("\0", 1) + "\x3B" + "abc\xFA" + "\r\n";  // F1 key code, text with Enter
    macros += "not a macro line\r\n";
    macros += std::string("\0", 1) + "\x3C" + "\r\n";  // empty text becomes three FFh
    std::string bytes = "3500,\"H\",1,1,1\r\n\"A:\",5,3,5,\"\"\r\n" + macros + "\x1A\x1A\x1A";
    ASSERT_TRUE(ParseScreenFile(bytes, t, LoadPurpose::DataEntry));
    ASSERT_EQ(t.MacroCount, 2);
    EXPECT_EQ(t.MacroKey[1], key::F1);
    EXPECT_EQ(t.MacroText[1], "abc\xFA");
    EXPECT_EQ(t.MacroText[2], "\xFF\xFF\xFF");
}

TEST(ScreenFile, TwentySixthMacroReplacesTheTwentyFifth) {
    FieldTable t;
    std::string bytes = "1\r\n\"A:\",5,3,5\r\n";
    for (int i = 1; i <= 26; ++i)
        bytes += std::string("\0", 1) + static_cast<char>(key::F1 + i) + "m" + std::to_string(i) + "\r\n";
    bytes += "\x1A";
    ASSERT_TRUE(ParseScreenFile(bytes, t, LoadPurpose::DataEntry));
    EXPECT_EQ(t.MacroCount, 25);
    EXPECT_EQ(t.MacroText[25], "m26");
    EXPECT_EQ(t.MacroKey[25], key::F1 + 26);
}

TEST(ScreenFile, BrokenFilesAreRejected) {
    const std::string cases[] = {
        "",
        "0\r\n\x1A",
        "251\r\n\x1A",
        "3500,\"H\",1,1,2\r\n\"A:\",5,3,5,\"\"\r\n\x1A",  // one field missing
        "3500,\"H\",1,1,1\r\n\"A:\",x5,3,5,\"\"\r\n",     // bad number
        "3500,\"H",                                       // truncated string
        "\x7F\x45\x4C\x46\x02\x01\x01\x00\xFF\xFE",     // binary junk
        "3500,\"H\",1,1,1\r\n\"A:\",-4,3,5,\"\"\r\n",     // negative width
    };
    // A fresh table for each case keeps one rejected file from affecting the next.
    for (const auto& bytes : cases) {
        FieldTable t;
        EXPECT_FALSE(ParseScreenFile(bytes, t, LoadPurpose::DataEntry)) << bytes;
    }
}

TEST(ScreenFile, MacroSectionOffsetLiesInTheLastFieldRecord) {
    std::string bytes = "3500,\"H\",1,1,2\r\n\"A:\",5,3,5,\"\"\r\n\"B:\",5,4,5,\"\"\r\n\x1A";
    long off = MacroSectionOffset(bytes, 2);
    // Two lines counted (the header and the first field), minus one.
    EXPECT_EQ(off, 16 + 15 - 1);
    EXPECT_LT(off, static_cast<long>(bytes.find('\x1A')));
    // Lines ended by LF alone count as they stand, so no macro line is passed.
    std::string lf = "3500,\"H\",1,1,2\n\"A:\",5,3,5,\"\"\n\"B:\",5,4,5,\"\"\n\x1A";
    EXPECT_EQ(MacroSectionOffset(lf, 2), 15 + 14 - 1);
}

struct LoadTest : ::testing::Test {
    testing::TempTree Tree;
    platform::HeadlessConsole Console{{}, nullptr, nullptr, false};
    Program P{Console};
    void SetUp() override {
        Tree.Enter("");
        InitWindowing(P);
    }
};

TEST_F(LoadTest, FindsTheFileWithoutRegardToCaseAndDrawsTheScreen) {
    std::ofstream("cust.scr", std::ios::binary) << Scr({"3500,\"CUSTOMERS\",1,30,1", "\"NAME:\",6,3,5,\"\""});
    P.Settings.DatafileName = "CUST";
    P.Records.CurrentRecord = 7;
    LoadScreenFile(P);
    DrawRecordScreen(P);
    EXPECT_EQ(TextAt(P, 1, 30, 9), "CUSTOMERS");
    EXPECT_EQ(CellAt(P, 1, 30).Attr, P.Settings.HighlightAttr);
    EXPECT_EQ(TextAt(P, 3, 5, 5), "NAME:");
    EXPECT_EQ(CellAt(P, 3, 5).Attr, P.Settings.TextAttr);
    EXPECT_EQ(CellAt(P, 3, 10).Attr, P.Settings.DataAttr);
    EXPECT_EQ(CellAt(P, 3, 16).Attr, P.Screen.Frame.at(3, 17).Attr);
    EXPECT_EQ(TextAt(P, 25, 1, 28), " F10 - Menu  ESC - Exit file");
    EXPECT_EQ(TextAt(P, 25, 61, 4), "CUST");
    EXPECT_EQ(TextAt(P, 25, 73, 7), " 7     ");
}

TEST_F(LoadTest, FieldsPastColumn80AreDrawnInTheNextRow) {
    std::ofstream("far.scr", std::ios::binary)
        << Scr({"3500,\"FAR\",1,2147483647,4", "\"NAME:\",6,3,85,\"\"", "\"CITY:\",4,5,78,\"\"",
                "\"ZIP:\",3,9,2147483647,\"\"", "\"TOWN:\",2,7,5,\"\""});
    P.Settings.DatafileName = "FAR";
    LoadScreenFile(P);
    P.Fields.At(1).Value = "Smith ";
    DrawRecordScreen(P);
    EXPECT_EQ(TextAt(P, 1, 80, 1), "F");           // the header from column 80 on
    EXPECT_EQ(TextAt(P, 4, 5, 11), "NAME:Smith ");  // label column 85: the next row, column 5
    EXPECT_EQ(CellAt(P, 4, 10).Attr, P.Settings.DataAttr);
    EXPECT_EQ(TextAt(P, 3, 1, 80), std::string(80, ' '));  // nothing left on its own row
    EXPECT_EQ(TextAt(P, 5, 78, 3), "CIT");         // a label that crosses the edge ...
    EXPECT_EQ(TextAt(P, 6, 1, 2), "Y:");           // ... goes on in the next row, the data after it
    EXPECT_EQ(CellAt(P, 6, 3).Attr, P.Settings.DataAttr);
    EXPECT_EQ(TextAt(P, 24, 47, 4), "ZIP:");       // far out: row 24, at (column - 1) % 80 + 1
    EXPECT_EQ(TextAt(P, 7, 5, 5), "TOWN:");
}

TEST_F(LoadTest, MissingOrBrokenFileReturnsToTheOpeningMenu) {
    std::ofstream("bad.scr", std::ios::binary) << "3500,\"H\",1,1,9\r\n";
    for (const char* name : {"NONE", "BAD"}) {
        P.Settings.DatafileName = name;
        EXPECT_FALSE(LoadScreenFile(P)) << name << " loaded";
    }
}

}  // namespace
}  // namespace vora
