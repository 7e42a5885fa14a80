#include <gtest/gtest.h>

#include <filesystem>

#include "app/startup.h"
#include "datafile/datafile_fixture.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "program/control.h"
#include "program/program.h"
#include "support/headless_program.h"
#include "support/temp_tree.h"

namespace vora {
namespace {

// The whole program from start-up, in a temporary directory holding the datafile T.
struct OpeningMenuTest : ::testing::Test, testing::HeadlessProgram {
    testing::TempTree Tree;
    std::filesystem::path Dir = Tree.Root();

    void SetUp() override {
        Tree.Enter("");
        testing::WriteBytes("T.SCR", testing::ScreenFileText(testing::TwoFields, "TEST"));
        testing::WriteBytes("T.QBX", testing::Records(2));
        std::filesystem::create_directory(Dir / "sub");
    }
    // Runs the program on `script`; true when it ended (rather than waiting for more keys).
    bool Run(const std::string& script, const std::string& argument = "") {
        StartProgram(script);
        return RunProgram(*P, argument);
    }
};

TEST_F(OpeningMenuTest, OpeningBoxAndBar) {
    EXPECT_FALSE(Run(""));
    EXPECT_EQ(TextAt(*P, 5, 9, 62).find("VORA Ver.4"), 26u);  // centred on the third interior row
    EXPECT_EQ(TextAt(*P, 3, 12, 45), "Datafiles    Actionfiles    Configure    Exit");
    EXPECT_EQ(CellAt(*P, 3, 12).Attr, P->Settings.HighlightAttr);  // the highlight starts on "Datafiles"
    EXPECT_EQ(CellAt(*P, 3, 25).Attr, P->Settings.HighlightAttr);  // first letters in the highlight colour
    EXPECT_EQ(CellAt(*P, 3, 26).Attr, P->Settings.TextAttr);
}

TEST_F(OpeningMenuTest, LeavingTheProgram) {
    struct Case {
        const char* Script;
        bool Ends;
    } cases[] = {
        {"e", true},                  // "Exit" ends at once
        {"{End}{Enter}", true},
        {"{Esc}{Enter}", true},       // "Yes" in the exit box
        {"{Esc}n{Enter}", false},     // "No " goes back to the bar
        {"{Esc}{Esc}", false},
        {"{Esc}{Down}{Enter}", false},
    };
    for (const Case& c : cases) {
        std::filesystem::current_path(Dir);
        bool ended = Run(std::string(c.Script) + "{Right}");  // a bar left open moves on
        EXPECT_EQ(ended, c.Ends) << c.Script;
        if (c.Ends) {
            EXPECT_EQ(platform::CurrentDirectory(), Dir.string()) << c.Script;  // the start-up directory
            EXPECT_EQ(P->Screen.Depth, 0) << c.Script;
        } else {
            EXPECT_FALSE(Shows("EXIT VORA")) << c.Script;
            EXPECT_EQ(CellAt(*P, 3, 26).Attr, P->Settings.HighlightAttr) << c.Script;  // on "Actionfiles"
        }
    }
}

TEST_F(OpeningMenuTest, EscOnTheBarAsksFirst) {
    EXPECT_FALSE(Run("{Esc}"));
    EXPECT_EQ(TextAt(*P, 4, 66, 11), "\xDA" "EXIT VORA" "\xBF");  // centred, the corners kept
    EXPECT_EQ(TextAt(*P, 5, 70, 3), "Yes");
    EXPECT_EQ(TextAt(*P, 6, 70, 3), "No ");
    EXPECT_EQ(CellAt(*P, 5, 70).Attr, P->Settings.HighlightAttr);
}

TEST_F(OpeningMenuTest, PullDownsAndCrossOver) {
    struct Case {
        const char* Script;
        int Row, Col;
        const char* Shown;
    } cases[] = {
        {"{Enter}", 5, 14, "Open"},                       // Datafiles: columns 12 to 21, items aligned
        {"{Down}", 9, 14, "Import"},
        {"a", 5, 27, "Execute"},                          // Actionfiles: columns 25 to 35
        {"{Enter}{Right}", 5, 27, "Execute"},             // walking sideways opens the neighbour
        {"{Enter}{Right}{Right}", 5, 48, "Directories"},  // Configure: columns 46 to 68
        {"c", 14, 48, "Load Configuration"},
        {"{Enter}{Left}", 0, 0, ""},                      // onto "Exit", which has no pull-down
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Run(c.Script));
        if (c.Row == 0) {
            EXPECT_EQ(P->Screen.Depth, 2) << c.Script;
            EXPECT_EQ(CellAt(*P, 3, 53).Attr, P->Settings.HighlightAttr) << c.Script;
            continue;
        }
        EXPECT_EQ(Row(c.Row).find(c.Shown), static_cast<size_t>(c.Col - 1)) << c.Script;
        EXPECT_EQ(P->Screen.Depth, 3) << c.Script;
    }
}

TEST_F(OpeningMenuTest, EscInAPullDownReturnsToTheBar) {
    EXPECT_FALSE(Run("{Enter}{Esc}"));
    EXPECT_FALSE(Shows("Import"));
    EXPECT_EQ(P->Screen.Depth, 2);  // base window and opening box
    EXPECT_FALSE(Run("{Enter}{Esc}{Right}"));  // the bar waits again and moves
    EXPECT_FALSE(Shows("Execute"));
    EXPECT_EQ(CellAt(*P, 3, 25).Attr, P->Settings.HighlightAttr);
}

TEST_F(OpeningMenuTest, OpenThroughTheFilePicker) {
    // Nothing picked: the Datafiles pull-down again.
    EXPECT_FALSE(Run("{Enter}{Enter}{Esc}"));
    EXPECT_TRUE(Shows("Import"));
    EXPECT_EQ(P->Screen.Depth, 3);
    // T picked: its record screen.
    EXPECT_FALSE(Run("{Enter}{Enter}{Enter}"));
    EXPECT_FALSE(Shows("VORA Ver.4"));
    EXPECT_EQ(TextAt(*P, 3, 5, 5), "NAME:");
    EXPECT_EQ(TextAt(*P, 25, 61, 1), "T");
    EXPECT_EQ(P->Screen.Depth, 1);
}

TEST_F(OpeningMenuTest, PendingDatafileOpensBeforeTheBox) {
    EXPECT_FALSE(Run("", "t.act"));
    EXPECT_EQ(TextAt(*P, 3, 5, 5), "NAME:");
    EXPECT_FALSE(Shows("VORA Ver.4"));
    // Closing it lands on the opening box.
    EXPECT_FALSE(Run("{Esc}{Enter}", "T.ACT"));
    EXPECT_TRUE(Shows("VORA Ver.4"));
    // A missing datafile lands there, with a note that needs no key.
    EXPECT_FALSE(Run("", "NONE.ACT"));
    EXPECT_TRUE(Shows("VORA Ver.4"));
    EXPECT_TRUE(Shows("Cannot open NONE.SCR: not found"));
    EXPECT_FALSE(Run("{Right}", "NONE.ACT"));
    EXPECT_FALSE(Shows("Cannot open"));
    EXPECT_EQ(P->Screen.Depth, 2);
}

TEST_F(OpeningMenuTest, PendingDatafileInAnotherDirectory) {
    std::filesystem::rename(Dir / "T.SCR", Dir / "sub" / "T.SCR");
    std::filesystem::rename(Dir / "T.QBX", Dir / "sub" / "T.QBX");
    EXPECT_FALSE(Run("", (Dir / "sub" / "T.ACT").string()));
    EXPECT_EQ(TextAt(*P, 3, 5, 5), "NAME:");
    EXPECT_EQ(P->Settings.DataDir, (Dir / "sub").string() + "/");
    EXPECT_EQ(platform::CurrentDirectory(), (Dir / "sub").string());
}

}  // namespace
}  // namespace vora
