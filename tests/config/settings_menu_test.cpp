#include <gtest/gtest.h>

#include "ui/keys.h"

#include <filesystem>

#include "app/startup.h"
#include "config/config_file.h"
#include "datafile/datafile_fixture.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "program/program.h"
#include "support/headless_program.h"
#include "support/temp_tree.h"

namespace vora {
namespace {

// The whole program from start-up in a temporary directory, walked to the
// "Configure" pull-down by the key scripts.
struct SettingsMenuTest : ::testing::Test, testing::HeadlessProgram {
    testing::TempTree Tree;
    std::filesystem::path Dir = Tree.Root();

    void SetUp() override {
        Tree.Enter("");
        std::filesystem::create_directory(Dir / "data");
    }
    void Run(const std::string& script) {
        std::filesystem::current_path(Dir);
        if (!StartProgram(script)) return;
        RunProgram(*P, "");
    }
    bool Shows(const std::string& text) const {
        for (int r = 1; r <= 25; ++r)
            if (TextAt(*P, r, 1, 80).find(text) != std::string::npos) return true;
        return false;
    }
    std::string File(const char* name) { return testing::ReadBytes((Dir / name).string()); }
};

TEST_F(SettingsMenuTest, PromptsChangeTheirSettings) {
    testing::WriteBytes("VORA.CNF", "FIELDSEPERATOR=|\r\n");
    struct Case {
        const char* Script;
        std::string Settings::*Setting;
        const char* Expected;
    } cases[] = {
        {"cf{Esc}", &Settings::FieldSeparator, " "},              // Esc gives a blank
        {"cf;{Enter}", &Settings::FieldSeparator, ";"},
        {"ctTel No.:{Enter}", &Settings::PhoneField, "Tel No.:"},  // as typed
        {"ct{Esc}", &Settings::PhoneField, "TELEPHONE:"},         // empty keeps it
        {"cddd-mm-yy{Enter}", &Settings::DateForm, "DD-MM-YY"},    // in capitals
        {"cddd.mm.yyyy{Enter}", &Settings::DateForm, "MM/DD/YYYY"},  // refused: the dates could not be read back
        {"cccom2:2400{Enter}", &Settings::ComPort, "COM2:2400"},
        {"cmatdt{Enter}", &Settings::DialPrefix, "ATDT"},
        {"cmatdt\"9\",{Enter}", &Settings::DialPrefix, "ATDT'9',"},  // a quote would break the saved line
        {"cf\"{Enter}", &Settings::FieldSeparator, "'"},
    };
    for (const Case& c : cases) {
        Run(c.Script);
        EXPECT_EQ(P->Settings.*c.Setting, c.Expected) << c.Script;
        EXPECT_TRUE(Shows("Load Configuration")) << c.Script;  // the pull-down again
    }
}

TEST_F(SettingsMenuTest, ADateFormTheDatesCannotBeReadInIsRefusedWithANote) {
    Run("cddd.mm.yyyy{Enter}");
    EXPECT_EQ(P->Settings.DateForm, "MM/DD/YYYY");
    EXPECT_TRUE(Shows("Date format DD.MM.YYYY refused: use DD, MM and YYYY or YY,"));
    Run("cddd.mm.yyyy{Enter}{Down}");  // the note took no key and is gone
    EXPECT_FALSE(Shows("refused"));
}

TEST_F(SettingsMenuTest, ColoursAreRepairedAndApplied) {
    struct Case {
        const char* Script;
        int K, Fg, Bg;
    } cases[] = {
        {"c{Down}{Down}{Enter}{Enter}lcyan/red{Enter}", 1, 11, 4},
        {"c{Down}{Down}{Enter}{Enter}{Esc}", 1, 14, 1},             // 0 on 0, repaired
        {"c{Down}{Down}{Enter}{Down}{Enter}{Esc}", 6, 0, 7},
        {"c{Down}{Down}{Enter}{End}{Enter}black/black{Enter}", 4, 15, 4},
        {"c{Down}{Down}{Enter}{Enter}yellow/lblue{Enter}", 1, 14, 1},  // 9 is no background
    };
    for (const Case& c : cases) {
        Run(c.Script);
        EXPECT_EQ(P->Settings.Palette[c.K], c.Fg) << c.Script;
        EXPECT_EQ(P->Settings.Palette[c.K + 1], c.Bg) << c.Script;
        EXPECT_TRUE(Shows("Screen text : " + P->Settings.TextColours)) << c.Script;
    }
    // The submenu is drawn again in the new colours; Esc there redraws the opening menu.
    Run("c{Down}{Down}{Enter}{Enter}lcyan/red{Enter}");
    EXPECT_EQ(P->Settings.TextAttr, MakeAttr(11, 4));
    EXPECT_EQ(CellAt(*P, 9, 60).Attr, MakeAttr(11, 4));
    Run("c{Down}{Down}{Enter}{Enter}lcyan/red{Enter}{Esc}");
    EXPECT_FALSE(Shows("Screen text"));
    EXPECT_FALSE(Shows("Load Configuration"));
    EXPECT_EQ(CellAt(*P, 20, 10).Attr, MakeAttr(11, 4));  // the opening box in the new colours
}

TEST_F(SettingsMenuTest, SaveAndLoadConfiguration) {
    Run("cmatdt{Enter}s{Enter}");
    EXPECT_EQ(File("VORA.CNF"), ConfigText(P->Settings));
    // Said on row 24 while the menu waits for its next key; the name's end kept.
    const std::string note = TextAt(*P, 24, StatusNoteColumn, 55);
    EXPECT_EQ(note.substr(0, 23), "Configuration saved to ") << note;
    EXPECT_NE(note.find("VORA.CNF"), std::string::npos) << note;
    EXPECT_NE(File("VORA.CNF").find("\"DIALSTRING=ATDT\"\r\n"), std::string::npos);

    // Another name, after one that cannot be created.
    Run("cs/no/such/dir/X.CNF{Enter}{Enter}" + (Dir / "OTHER.CNF").string() + "{Enter}");
    EXPECT_EQ(Console->bells(), 1);
    EXPECT_TRUE(platform::IsRegularFile((Dir / "OTHER.CNF").string())) << P->Settings.ConfigFileName;

    // Loading a picked file: its settings, then the opening menu drawn again.
    testing::WriteBytes("MODEM.CNF", "\"DIALSTRING=ATDP9,\"\r\n\"TEXT=WHITE/BLACK\"\r\n");
    Run("cl{Enter}");
    EXPECT_EQ(P->Settings.DialPrefix, "ATDP9,");
    EXPECT_EQ(P->Settings.ConfigFileName, (Dir / "MODEM.CNF").string());
    EXPECT_EQ(P->Settings.TextAttr, MakeAttr(7, 0));
    EXPECT_TRUE(Shows("VORA Ver.4"));
    EXPECT_FALSE(Shows("Load Configuration"));
}

// A typed name without an extension is saved as a .CNF, which Load Configuration then offers.
TEST_F(SettingsMenuTest, SavedConfigurationNamesGetTheirExtension) {
    struct Case {
        const char* Typed;
        const char* File;
    } cases[] = {
        {"x", "X.CNF"},
        {"home ", "HOME.CNF"},     // trailing blanks go
        {"y.cfg", "Y.CFG"},        // an extension of its own is kept
    };
    for (const Case& c : cases) {
        Run(std::string("cs") + c.Typed + "{Enter}");
        EXPECT_TRUE(platform::IsRegularFile((Dir / c.File).string())) << c.Typed;
        EXPECT_EQ(P->Settings.ConfigFileName, c.File) << c.Typed;
    }
    EXPECT_FALSE(std::filesystem::exists(Dir / "X"));
    Run("cl");
    EXPECT_TRUE(Shows("X       ")) << "the picker lists it";
}

TEST_F(SettingsMenuTest, PrinterSetupEntry) {
    testing::WriteBytes("STAR.PRN", "Align=27/64/\r\nBold=27/69/\r\n");
    Run("cp{Enter}com2:{Enter}d{Enter}{Esc}");
    EXPECT_EQ(P->Settings.Printer, "com2:");
    EXPECT_EQ(P->Settings.PrintDef, (Dir / "STAR.PRN").string());
    EXPECT_EQ(P->Settings.Styles.Name[2], "Bold");
    EXPECT_TRUE(Shows("Load Configuration"));  // back in the pull-down
}

TEST_F(SettingsMenuTest, DirectoriesSubmenu) {
    Run("c{Enter}");
    EXPECT_TRUE(Shows("Data : " + Dir.string() + "/"));
    Run("c{Enter}{Down}{Enter}data{Enter}");
    EXPECT_EQ(P->Settings.DataDir, (Dir / "data").string() + "/");
    EXPECT_EQ(platform::CurrentDirectory(), (Dir / "data").string());
    EXPECT_TRUE(Shows("Data : " + (Dir / "data").string() + "/"));  // shown again with the new value
    Run("c{Enter}{End}{Enter}b:\\{Enter}");
    EXPECT_EQ(P->Settings.SaveDir, "B:\\");  // not entered
    EXPECT_EQ(platform::CurrentDirectory(), Dir.string());
    // A host path keeps its case: the directory must be found as typed.
    const std::string out = (Dir / "Out").string();
    Run("c{Enter}{End}{Enter}" + out + "{Enter}");
    EXPECT_EQ(P->Settings.SaveDir, out + "/");
    EXPECT_TRUE(Shows("Write to: " + out + "/"));
}

TEST_F(SettingsMenuTest, ExecutePicksAnActionfile) {
    std::filesystem::create_directory(Dir / "acts");
    testing::WriteBytes((Dir / "acts" / "RUN.ACT").string(), "\"T\"\r\n");
    testing::WriteBytes("VORA.CNF", "");
    Run("a{Enter}" + (Dir / "acts").string() + "{Enter}");  // the action directory is asked for: none yet
    EXPECT_FALSE(Shows("Execute"));
    EXPECT_EQ(platform::CurrentDirectory(), Dir.string());  // changed back
}

}  // namespace
}  // namespace vora
