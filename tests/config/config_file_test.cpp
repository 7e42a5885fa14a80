/*
 * Checks how configuration text becomes settings and how settings become text again, from
 * splitting one line into items to loading and saving whole files. The file tests share one path:
 * the fixture builds a Program in a temporary directory, WriteConfig puts a VORA.CNF there,
 * LoadConfig reads it, and the test looks at P->Settings or at the bytes SaveConfig wrote. Fresh
 * replaces the Program but leaves the directory alone, so a test can load again what it has just
 * saved. The other tests call the text, colour name and character set functions directly, without
 * a Program.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "config/charset.h"
#include "config/colours.h"
#include "config/config_file.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "program/program.h"
#include "support/temp_tree.h"

namespace vora {
namespace {

// A fresh Program on a colour or monochrome display, in a temporary directory.
struct ConfigTest : ::testing::Test {
    // The order of these members matters: Dir is initialised from Tree, and P, declared last, is
    // destroyed before the Console it was built on.
    testing::TempTree Tree;
    std::filesystem::path Dir = Tree.Root();
    platform::HeadlessConsole Console{{}, nullptr, nullptr, false};
    std::unique_ptr<Program> P;

    void SetUp() override {
        Tree.Enter("");
        Fresh(4);
    }
    // Type 4 is the colour display of these tests and 0 the monochrome one. It has to be set
    // before LoadConfig, which repairs colours by display type.
    void Fresh(int displayType) {
        // The new Program is built before the old one is destroyed, so for a moment two of them
        // exist on the same Console.
        P = std::make_unique<Program>(Console);
        P->Settings.DisplayType = displayType;
        P->Settings.ProgramDir = Dir.string() + "/";
    }
    void WriteConfig(const std::string& text) { platform::WriteFileAtomic((Dir / "VORA.CNF").string(), text); }
    // The result is dereferenced without a test, so VORA.CNF must exist before this is called.
    std::string SavedText() { return *platform::ReadWholeFile((Dir / "VORA.CNF").string()); }
    // Refers into the current Program: do not keep the reference across a call of Fresh.
    const std::array<int, 11>& Pal() const { return P->Settings.Palette; }
};

TEST(SplitConfigItems, QuotedAndUnquotedItems) {
    struct Case {
        const char* Line;
        std::vector<std::string> Items;
    } cases[] = {
        {"\"DATAHOME=C:\\DATA\\\"", {"DATAHOME=C:\\DATA\\"}},
        {"\"COMPORT=COM2:2400,N,8,1\"", {"COMPORT=COM2:2400,N,8,1"}},  // commas inside quotes stay
        {"COMPORT=COM2:2400,N,8,1", {"COMPORT=COM2:2400", "N", "8", "1"}},
        {"  \"TEXT=WHITE/BLUE\"  ", {"TEXT=WHITE/BLUE"}},
        {"\"A=say \"hi\" now\",B=2", {"A=say \"hi\" now", "B=2"}},    // a quote not before a comma is kept
        {"X=a\"b", {"X=ab"}},                                          // unquoted: quotes dropped
        {"\"OPEN=no end", {"OPEN=no end"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitConfigItems(c.Line), c.Items) << c.Line;
}

// Unquoted, the COMPORT line falls apart at its commas; N, 8 and 1 become items of their own and
// only COM2:2400 is left as the value. An emptied PRINTERSETUP stays empty, whereas an emptied
// PHONEFIELD gets its default back from the load.
TEST_F(ConfigTest, ReadsItemsByTheirRules) {
    struct Case {
        const char* Text;
        // A pointer to member lets one table check a different setting in each row.
        std::string Settings::*Setting;
        const char* Expected;
    } cases[] = {
        {"COMPORT=COM2:2400,N,8,1\r\n", &Settings::ComPort, "COM2:2400"},
        {"\"COMPORT=COM2:2400,N,8,1\"\r\n", &Settings::ComPort, "COM2:2400,N,8,1"},
        {"datahome=/Home/Data/\n", &Settings::DataDir, "/Home/Data/"},           // key in any case, LF alone
        {"\" Dial String =  ATDT9,\"\r\n", &Settings::DialPrefix, "ATDT9,"},     // blanks in key and value
        {"\"PRINTERSETUP=27/69/\"\r\nPRINTERSETUP\r\n", &Settings::PrinterSetup, ""},  // a key alone empties it
        {"PHONEFIELD=Tel:\r\nPHONEFIELD=Fon:\r\n", &Settings::PhoneField, "Fon:"},    // later wins
        {"dateform=dd-mm-yy\r\n", &Settings::DateForm, "DD-MM-YY"},                  // kept in capitals
        {"PHONEFIELD\r\n", &Settings::PhoneField, "TELEPHONE:"},                      // emptied, then default
        {"PHONEFIELD=\r\n=X\r\nNONSENSE=1\r\n", &Settings::PhoneField, "TELEPHONE:"}, // not items of a key
        {"\"PRINTER=LPT2:\"\r\n\x1A\"PRINTER=LPT3:\"", &Settings::Printer, "LPT2:"},  // end-of-file byte
    };
    for (const Case& c : cases) {
        // Without a new Program, a value set by an earlier row could satisfy a later one.
        Fresh(4);
        WriteConfig(c.Text);
        LoadConfig(*P);
        EXPECT_EQ(P->Settings.*c.Setting, c.Expected) << c.Text;
    }
}

TEST(ConfigText, WhatASaveWritesReadsBackTheSame) {
    // Settings emptied and saved must read back empty over other values,
    // as when a saved configuration is loaded again later in the session.
    Settings saved;
    // An empty setting must still be written as a line of its own; if it were left out, loaded
    // would keep its "B:\\" below.
    saved.SaveDir = "";
    saved.DateForm = "";
    // The comma survives only if the whole item is written in quotes, since an unquoted line is
    // split there.
    saved.PrinterSetup = "27,69";
    saved.DialPrefix = "ATDT 9,";
    saved.FieldSeparator = ";";
    Settings loaded;
    loaded.SaveDir = "B:\\";
    loaded.PrinterSetup = "27";
    ReadConfigText(loaded, ConfigText(saved));
    EXPECT_EQ(loaded.SaveDir, "");
    EXPECT_EQ(loaded.DateForm, "");
    EXPECT_EQ(loaded.PrinterSetup, "27,69");
    EXPECT_EQ(loaded.DialPrefix, "ATDT 9,");
    // Comparing the texts also covers the settings not checked one by one, such as the field
    // separator.
    EXPECT_EQ(ConfigText(loaded), ConfigText(saved));
}

TEST_F(ConfigTest, MissingFileKeepsDefaults) {
    LoadConfig(*P);
    const Settings& s = P->Settings;
    EXPECT_EQ(s.ComPort, "COM1:1200,N,8,1,DS,RS,CS,CD");
    EXPECT_EQ(s.DialPrefix, "ATDP");
    EXPECT_EQ(s.DateForm, "MM/DD/YYYY");
    EXPECT_EQ(s.PrintDef, "GENERIC.PRN");
    EXPECT_EQ(s.FieldSeparator, " ");
    EXPECT_EQ(s.TextColours, "YELLOW/BLUE");
    EXPECT_EQ(s.HighlightColours, "HIWHITE/RED");
    EXPECT_EQ(s.DataColours, "BLACK/WHITE");
    // The screen attribute has to agree with the names above it: yellow is 14 and blue is 1.
    EXPECT_EQ(s.TextAttr, MakeAttr(14, 1));
    EXPECT_EQ(P->Screen.Depth, 0);  // no message
}

// What is not a configuration file counts as none: start-up goes on with
// the defaults instead of waiting on a FIFO or reading a device for ever.
TEST_F(ConfigTest, OnlyARegularFileOfSaneSizeIsRead) {
    const std::string cnf = (Dir / "VORA.CNF").string();
    // The valid line comes first, so that even a partial read of the file would show up as "Fon:".
    const std::string oversized = "PHONEFIELD=Fon:\r\n" + std::string(MaxConfigBytes, ' ');
    struct Case {
        const char* What;
        std::function<void()> Make;
    } cases[] = {
        {"FIFO", [&] { ASSERT_EQ(mkfifo(cnf.c_str(), 0600), 0); }},
        {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", cnf); }},
        {"directory", [&] { std::filesystem::create_directory(cnf); }},
        {"oversized", [&] { WriteConfig(oversized); }},
    };
    for (const Case& c : cases) {
        // Clears the object of the previous row, as a new one cannot be made under a name in use.
        // For the link it removes the link itself and not the device behind it.
        std::filesystem::remove_all(cnf);
        // A failed ASSERT inside Make leaves only that function; the load and its checks still
        // run.
        c.Make();
        Fresh(4);
        LoadConfig(*P);
        EXPECT_EQ(P->Settings.PhoneField, "TELEPHONE:") << c.What;
        EXPECT_EQ(P->Settings.DateForm, "MM/DD/YYYY") << c.What;
    }
    std::filesystem::remove_all(cnf);
    // The line is 17 bytes long with its CR and LF, so the file has exactly MaxConfigBytes bytes:
    // the limit itself is still allowed.
    WriteConfig("PHONEFIELD=Fon:\r\n" + std::string(MaxConfigBytes - 17, ' '));  // just fits
    Fresh(4);
    LoadConfig(*P);
    EXPECT_EQ(P->Settings.PhoneField, "Fon:");
}

// Length is not the only rule: "dd.mm.yyyy" has ten characters like "yyyy-mm-dd" and is refused
// all the same.
TEST_F(ConfigTest, ADateFormTheDateRulesCannotReadKeepsTheDefault) {
    struct Case {
        std::string Value;
        const char* Expected;
    } cases[] = {
        {"yyyy-mm-dd", "YYYY-MM-DD"},              // ten characters: taken
        {"YYYY-MM-DD/", "MM/DD/YYYY"},             // eleven: ignored
        {std::string(1 << 20, 'Y'), "MM/DD/YYYY"},  // a megabyte
        {"MM\x01/DD", "MM/DD/YYYY"},               // a control code
        {"dd.mm.yyyy", "MM/DD/YYYY"},              // no form the date rules read back
        {"YYYYMMDD", "MM/DD/YYYY"},
        {"MM/DD", "MM/DD/YYYY"},
    };
    for (const Case& c : cases) {
        Fresh(4);
        WriteConfig("\"DATEFORM=" + c.Value + "\"\r\n");
        LoadConfig(*P);
        // Cutting to 20 characters keeps a failure message short when the value is a megabyte. It
        // hides no difference, because the expected forms have only ten characters.
        EXPECT_EQ(P->Settings.DateForm.substr(0, 20), c.Expected) << c.Value.substr(0, 20);
    }
    // An earlier good one stays when a bad one follows.
    Fresh(4);
    // Normally the later of two lines wins; a value that is refused must not count as the later
    // one, nor bring back the default.
    WriteConfig("DATEFORM=DD-MM-YY\r\nDATEFORM=" + std::string(200, 'D') + "\r\n");
    LoadConfig(*P);
    EXPECT_EQ(P->Settings.DateForm, "DD-MM-YY");
}

// A pair of equal colours would be unreadable and is repaired, differently for each setting: TEXT
// falls back to 14 on 1, HIGHLIGHT=RED/RED to 15 on 4. LRED/LRED is 12 on 12 and must load as 12
// on 4, since the backgrounds expected here are all below 8.
TEST_F(ConfigTest, ColourPairsFromTheFile) {
    struct Case {
        int Display;
        const char* Text;
        // K is the palette index of the foreground, and the background follows at K + 1: 1 for
        // TEXT, 4 for HIGHLIGHT, 6 for DATA.
        int K, Fg, Bg;
        // The setting's text is expected to follow the colours in force, not the file: BLUE/BLACK
        // on a monochrome display turns into UNDERLINE/BLACK.
        std::string Settings::*Form;
        const char* FormText;
    } cases[] = {
        {4, "TEXT=WHITE/WHITE", 1, 14, 1, &Settings::TextColours, "YELLOW/BLUE"},    // repaired
        {4, "TEXT=YELLOW/LBLUE", 1, 14, 1, &Settings::TextColours, "YELLOW/BLUE"},   // 9 is no background
        {4, "HIGHLIGHT=RED/RED", 4, 15, 4, &Settings::HighlightColours, "HIWHITE/RED"},
        {4, "HIGHLIGHT=LRED/LRED", 4, 12, 4, &Settings::HighlightColours, "LRED/RED"},  // background kept
        {4, "DATA=CYAN/CYAN", 6, 0, 7, &Settings::DataColours, "BLACK/WHITE"},
        {4, "\"HIGHLIGHT=HIWHITE/RED\"", 4, 15, 4, &Settings::HighlightColours, "HIWHITE/RED"},
        {4, "TEXT=PURPLE/GREEN", 1, 0, 2, &Settings::TextColours, "BLACK/GREEN"},    // unknown name is 0
        {0, "TEXT=HUNDERLINE/BLACK", 1, 9, 0, &Settings::TextColours, "HIUNDERLINE/BLACK"},
        {0, "TEXT=BLUE/BLACK", 1, 1, 0, &Settings::TextColours, "UNDERLINE/BLACK"},
        {0, "DATA=YELLOW/GREEN", 6, 14, 7, &Settings::DataColours, "YELLOW/WHITE"},    // 2 becomes 7
        {0, "TEXT=WHITE/WHITE", 1, 7, 0, &Settings::TextColours, "WHITE/BLACK"},
        {0, "HIGHLIGHT=GRAY/BLACK", 4, 0, 7, &Settings::HighlightColours, "BLACK/WHITE"},  // 8 becomes 0, then repaired
    };
    for (const Case& c : cases) {
        // The same line can end differently by display: WHITE/WHITE becomes 14 on 1 in colour but
        // 7 on 0 in monochrome.
        Fresh(c.Display);
        WriteConfig(c.Text);
        LoadConfig(*P);
        EXPECT_EQ(Pal()[c.K], c.Fg) << c.Text;
        EXPECT_EQ(Pal()[c.K + 1], c.Bg) << c.Text;
        EXPECT_EQ(P->Settings.*c.Form, c.FormText) << c.Text;
    }
}

TEST_F(ConfigTest, MonochromeUnderlineSurvivesSaveAndLoad) {
    Fresh(0);
    WriteConfig("TEXT=HUNDERLINE/BLACK\r\n");
    LoadConfig(*P);
    SaveConfig(*P);
    // The file said HUNDERLINE; the save writes the other name for colour 9, and both names must
    // read back as 9.
    EXPECT_NE(SavedText().find("\"TEXT=HIUNDERLINE/BLACK\"\r\n"), std::string::npos);
    // Drops the loaded palette, so the 9 checked below can only come from the saved file.
    Fresh(0);
    LoadConfig(*P);
    EXPECT_EQ(Pal()[1], 9);
}

TEST_F(ConfigTest, SaveWritesTheFifteenLinesExactly) {
    // The input is out of order, partly unquoted, and has TEMPDRIVE and COMSETUP, which a save
    // does not write. The output has a fixed order with every line quoted.
    WriteConfig("\"TEMPDRIVE=C:\\TMP\"\r\n\"COMSETUP=X\"\r\nDATAHOME=/data/\r\nFORMHOME=/forms/\r\nSAVEDRIVE=A:\\\r\n"
                "\"HIGHLIGHT=HIWHITE/RED\"\r\n\"PRINTERSETUP=27/69/\"\r\n\"ENDPRINT=12/27/64/\"\r\n");
    LoadConfig(*P);
    SaveConfig(*P);
    // The comparison is byte for byte, key spelling included: FIELDSEPERATOR is the key the save
    // writes, and changing it here alone would fail the test.
    EXPECT_EQ(SavedText(),
              "\"DATAHOME=/data/\"\r\n"
              "\"FORMHOME=/forms/\"\r\n"
              "\"SAVEDRIVE=A:\\\"\r\n"
              "\"COMPORT=COM1:1200,N,8,1,DS,RS,CS,CD\"\r\n"
              "\"DIALSTRING=ATDP\"\r\n"
              "\"PHONEFIELD=TELEPHONE:\"\r\n"
              "\"DATEFORM=MM/DD/YYYY\"\r\n"
              "\"PRINTER=LPT1:\"\r\n"
              "\"PRINTDEF=GENERIC.PRN\"\r\n"
              "\"PRINTERSETUP=27/69/\"\r\n"
              "\"ENDPRINT=12/27/64/\"\r\n"
              "\"FIELDSEPERATOR= \"\r\n"
              "\"TEXT=YELLOW/BLUE\"\r\n"
              "\"HIGHLIGHT=HIWHITE/RED\"\r\n"
              "\"DATA=BLACK/WHITE\"\r\n");
    // What was saved reads back to the same settings.
    Settings before = P->Settings;
    // The settings were copied into before because this call destroys the Program they belonged
    // to.
    Fresh(4);
    LoadConfig(*P);
    EXPECT_EQ(ConfigText(P->Settings), ConfigText(before));
}

// Case and blanks around the value do not matter, but no other word switches it on: YES counts as
// off.
TEST_F(ConfigTest, AutocalcOnlyForOn) {
    const struct {
        const char* Text;
        bool On;
    } cases[] = {
        {"", false},
        {"AUTOCALC=ON\r\n", true},
        {"\"autocalc = on\"\r\n", true},
        {"AUTOCALC=OFF\r\n", false},
        {"AUTOCALC=YES\r\n", false},
        {"AUTOCALC=ON\r\nAUTOCALC\r\n", false},  // the key alone empties it, as any setting
    };
    for (const auto& c : cases) {
        Fresh(4);
        WriteConfig(c.Text);
        LoadConfig(*P);
        EXPECT_EQ(P->Settings.AutocalcAtOpen, c.On) << c.Text;
        // A save keeps it: a sixteenth line only when it is on.
        SaveConfig(*P);
        const std::string saved = SavedText();
        EXPECT_EQ(saved.find("\"AUTOCALC=ON\"\r\n") != std::string::npos, c.On) << c.Text;
        // Counting line ends also catches an AUTOCALC line written with some value other than ON,
        // which the search above would miss.
        EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), c.On ? 16 : 15) << c.Text;
    }
}

TEST_F(ConfigTest, NamedConfigFileAndFailedSave) {
    // A full path here takes the place of VORA.CNF in the program directory, and the save must not
    // write both.
    P->Settings.ConfigFileName = (Dir / "OTHER.CNF").string();
    P->Settings.DialPrefix = "ATDT";
    SaveConfig(*P);
    EXPECT_TRUE(platform::IsRegularFile((Dir / "OTHER.CNF").string()));
    EXPECT_FALSE(platform::IsRegularFile((Dir / "VORA.CNF").string()));
    // Saving does not create the directory; the failure has to reach the caller as an exception.
    P->Settings.ConfigFileName = (Dir / "no-such-dir" / "X.CNF").string();
    EXPECT_THROW(SaveConfig(*P), platform::IoError);
}

TEST(ColourNames, NumbersAndNamesBothWays) {
    struct Case {
        int Number;
        const char* Colour;
        const char* Mono;
    } cases[] = {{0, "BLACK", "BLACK"},   {1, "BLUE", "UNDERLINE"}, {7, "WHITE", "WHITE"},
                 {9, "LBLUE", "HIUNDERLINE"}, {15, "HIWHITE", "HIWHITE"}, {17, "BLKUNDERLINE", "BLKUNDERLINE"},
                 {16, "", ""},            {31, "", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(ColourName(c.Number, false), c.Colour) << c.Number;
        EXPECT_EQ(ColourName(c.Number, true), c.Mono) << c.Number;
        // Numbers 16 and 31 have no name, so there is nothing to look up in the other direction.
        if (*c.Colour) {
            EXPECT_EQ(ColourNumber(c.Colour), c.Number);
            // The lookup takes no display type: names of both kinds are understood everywhere,
            // which is why a monochrome load accepts BLUE.
            EXPECT_EQ(ColourNumber(c.Mono), c.Number);
        }
    }
    EXPECT_EQ(ColourNumber("HUNDERLINE"), 9);
    // An unknown name gives 0, the same number as BLACK, so the result alone does not show that a
    // name was wrong.
    EXPECT_EQ(ColourNumber("white"), 0);  // names are capitals
}

TEST(ConfigText, CharsetIsReadInCapitalsAndWrittenOnlyWhenSet) {
    Settings s;
    // Kept as the baseline: once the character set is chosen, the text must be this one with a
    // single line added at its end.
    const std::string without = ConfigText(s);
    EXPECT_EQ(without.find("CHARSET"), std::string::npos);
    ReadConfigText(s, "\"charset=utf-8\"\r\n");
    EXPECT_EQ(s.Charset, "UTF-8");
    EXPECT_EQ(ConfigText(s), without + "\"CHARSET=UTF-8\"\r\n");
    Settings again;
    ReadConfigText(again, ConfigText(s));
    EXPECT_EQ(again.Charset, "UTF-8");
    // Text files take it; print jobs keep the printer's code page.
    EXPECT_EQ(ForTextFile(s, "OUT.TXT", "\x81"), "\xC3\xBC");
    // The name alone decides, in capitals or not and with or without the colon. Byte 81 hex is a
    // small u with umlaut in code page 437, and C3 BC is the same letter in UTF-8.
    for (const char* device : {"PRN", "LPT1:", "com2"}) EXPECT_EQ(ForTextFile(s, device, "\x81"), "\x81") << device;
    // With no character set chosen, the bytes go into a text file unchanged.
    EXPECT_EQ(ForTextFile(Settings{}, "OUT.TXT", "\x81"), "\x81");
}

}  // namespace
}  // namespace vora
