#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/startup.h"
#include "config/printer_def.h"
#include "config/printer_setup.h"
#include "datafile/datafile_fixture.h"
#include "program/program.h"
#include "support/at_wait.h"
#include "support/temp_tree.h"
#include "ui/headless_fixture.h"

namespace vora {
namespace {

// Builds the string value by value so that it can hold a 0 byte, at which a plain string literal
// would end.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

TEST(CodeStrings, NumbersAndSeparatorsOnly) {
    const struct {
        const char* Codes;
        bool Valid;
        std::string Bytes;
    } cases[] = {
        {"27/15/", true, Bytes({27, 15})},
        {"27/45/1/", true, Bytes({27, 45, 1})},
        {"", true, ""},
        {"27,15,", true, Bytes({27, 15})},      // any separator
        {"27/15", true, Bytes({27, 15})},       // the last one may be missing
        {" 27 / 15 / ", true, Bytes({27, 15})},  // blanks around values
        {"27 15", true, Bytes({27, 15})},
        {"0/255/", true, Bytes({0, 255})},
        {"027/", true, Bytes({27})},            // leading zeros: one value, no stray 0 byte
        {"256/", false, ""},
        {"27//15/", false, ""},                 // a missing value
        {"/27/", false, ""},
        {"ESC/15/", false, ""},
        {"27/1x/", false, ""},
        {"99999999999999999999/", false, ""},
    };
    for (const auto& c : cases) {
        std::string bytes = "old";
        EXPECT_EQ(CodeStringBytes(c.Codes, bytes), c.Valid) << c.Codes;
        EXPECT_EQ(bytes, c.Bytes) << c.Codes;
    }
    EXPECT_EQ(CodeStringOf(Bytes({27, 0, 255})), "27/0/255/");
}

TEST(PrinterDefText, LinesReplaceStylesInTableOrder) {
    const PrintStyles builtIn;
    const struct {
        const char* What;
        std::string Text;
        int Bad;
        std::vector<std::pair<int, std::pair<std::string, std::string>>> Changed;  // style, name, codes
    } cases[] = {
        {"second line replaces Normal", "Align=27/64/\r\nBold=27/69/\r\n", 0, {{2, {"Bold", "27/69/"}}}},
        {"LF alone, no last line end", "Align=27/64/\nBold=27/69/", 0, {{2, {"Bold", "27/69/"}}}},
        {"blank line keeps its style", "\r\nBold=27/69/\r\n", 0, {{2, {"Bold", "27/69/"}}}},
        {"codes rewritten with /", "Wide=27,87,1\r\n", 0, {{1, {"Wide", "27/87/1/"}}}},
        {"beyond the sixth ignored", "a=1/\nb=2/\nc=3/\nd=4/\ne=5/\nf=6/\ng=7/\n", 0,
         {{1, {"a", "1/"}}, {2, {"b", "2/"}}, {3, {"c", "3/"}}, {4, {"d", "4/"}}, {5, {"e", "5/"}}, {6, {"f", "6/"}}}},
        {"bad lines counted and skipped", "Align\r\nBold=ESC E\r\n=27/1/\r\nElite=27/77/\r\n", 3,
         {{4, {"Elite", "27/77/"}}}},
        {"end byte ends the text", "A=1/\r\n\x1A" "B=2/\r\n", 0, {{1, {"A", "1/"}}}},
        {"UTF-8 names in code page 437", "Sch\xC3\xB6n=27/1/\n", 0, {{1, {"Sch\x94n", "27/1/"}}}},
        {"empty codes allowed", "Plain=\n", 0, {{1, {"Plain", ""}}}},
    };
    for (const auto& c : cases) {
        PrintStyles styles;
        EXPECT_EQ(ReadPrinterDefText(styles, c.Text), c.Bad) << c.What;
        PrintStyles expected;
        for (const auto& [k, nc] : c.Changed) {
            expected.Name[static_cast<size_t>(k)] = nc.first;
            expected.Code[static_cast<size_t>(k)] = nc.second;
        }
        EXPECT_EQ(styles.Name, expected.Name) << c.What;
        EXPECT_EQ(styles.Code, expected.Code) << c.What;
    }
    PrintStyles longName;
    ReadPrinterDefText(longName, std::string(60, 'N') + "=1/");
    EXPECT_EQ(longName.Name[1].size(), MaxStyleName);
    // Cut where a blank stands: the name does not end in it.
    ReadPrinterDefText(longName, std::string(39, 'N') + " long=1/");
    EXPECT_EQ(longName.Name[1], std::string(39, 'N'));
}

TEST(PrintStyles, SwitchingBuildsPrinterSetup) {
    const struct {
        const char* What;
        std::string Before;
        std::vector<int> Toggles;
        std::string After;
    } cases[] = {
        {"Condensed then Italics", "", {3, 5}, "27/15/27/52/"},
        {"Align goes first", "", {3, 1}, "27/64/27/15/"},
        {"off removes it everywhere", "27/15/27/52/27/15/", {3}, "27/52/"},
        {"on and off again", "", {6, 6}, ""},
        // Typed without the last separator: the code is not joined to the last value.
        {"after a typed last value", "27/64/5", {3}, "27/64/5/27/15/"},
        {"after blanks between values", "27 64", {5, 3}, "27 64/27/52/27/15/"},
    };
    for (const auto& c : cases) {
        Settings s;
        s.PrinterSetup = c.Before;
        RecomputeStyleStates(s);
        for (int k : c.Toggles) ToggleStyle(s, k);
        EXPECT_EQ(s.PrinterSetup, c.After) << c.What;
        EXPECT_EQ(BuildPrinterCodes(s).SetupFault, "") << c.What;
        const std::array<bool, 7> on = s.Styles.On;
        RecomputeStyleStates(s);
        EXPECT_EQ(s.Styles.On, on) << c.What;
    }

    // A style counts as on where its codes occur; inside a longer one too,
    // but not in the middle of a value ("7/15/" is not in "27/15/").
    Settings s;
    s.Styles.Code[5] = "27/15/27/52/";
    s.Styles.Code[6] = "7/15/";
    s.PrinterSetup = "27/15/27/52/";
    RecomputeStyleStates(s);
    EXPECT_TRUE(s.Styles.On[3]);
    EXPECT_TRUE(s.Styles.On[5]);
    EXPECT_FALSE(s.Styles.On[6]);
    ToggleStyle(s, 6);
    ToggleStyle(s, 6);  // on, then off: the other codes keep their values
    EXPECT_EQ(s.PrinterSetup, "27/15/27/52/");

    // A style without codes is never on and changes nothing.
    s.Styles.Code[2] = "";
    RecomputeStyleStates(s);
    EXPECT_FALSE(s.Styles.On[2]);
    ToggleStyle(s, 2);
    ToggleStyle(s, 2);
    EXPECT_EQ(s.PrinterSetup, "27/15/27/52/");
}

TEST(PrinterCodes, StartSequenceAndEndPrint) {
    Settings s;
    s.PrinterSetup = "27/15/27/52/";
    PrinterCodes codes = BuildPrinterCodes(s);
    EXPECT_EQ(codes.Start, Bytes({27, 15, 27, 52, 13}));
    EXPECT_EQ(codes.End, Bytes({12, 27, 64}));
    EXPECT_EQ(codes.SetupFault, "");
    EXPECT_EQ(s.EndPrint, "12/27/64/");  // an empty ENDPRINT takes its default

    s.PrinterSetup.clear();
    s.EndPrint = "12/";
    codes = BuildPrinterCodes(s);
    EXPECT_EQ(codes.Start, "\r");
    EXPECT_EQ(codes.End, "\x0c");

    // Written by hand in the configuration: no codes at all, and the setting named.
    s.PrinterSetup = "27/15/X/";
    codes = BuildPrinterCodes(s);
    EXPECT_EQ(codes.Start, "\r");
    EXPECT_EQ(codes.SetupFault, "PRINTERSETUP=27/15/X/ is not a code string");

    // ENDPRINT is never sent: a mistake in it stops nothing.
    s.PrinterSetup = "27/15/";
    s.EndPrint = "12/Z";
    codes = BuildPrinterCodes(s);
    EXPECT_EQ(codes.Start, Bytes({27, 15, 13}));
    EXPECT_EQ(codes.End, "");
    EXPECT_EQ(codes.SetupFault, "");
}

// Files in a temporary program directory.
struct PrinterFilesTest : testing::Headless {
    vora::testing::TempTree Tree;
    std::filesystem::path Dir = Tree.Root();

    void SetUp() override {
        Tree.Enter("");
    }
    void TearDown() override {
        unsetenv("VORA_LPT2");
    }
    bool Shows(const std::string& text) const {
        for (int r = 1; r <= 25; ++r)
            if (TextAt(*P, r, 1, 80).find(text) != std::string::npos) return true;
        return false;
    }
    // Runs `dialog` on the keys of `script`; with `checks`, they run while
    // it waits for key `wait`.
    void Keys(const std::string& script, void (*dialog)(Program&), int wait = 0,
              const std::function<void()>& checks = nullptr) {
        Start(script);
        P->Settings.ProgramDir = Dir.string() + "/";
        std::optional<testing::AtWait> shown;
        if (checks) shown.emplace(*Console, wait, checks);
        dialog(*P);
    }
};

TEST_F(PrinterFilesTest, LoadPrinterDefFromTheProgramDirectory) {
    testing::WriteBytes("EPSON.PRN", "Align=27/64/\r\nBold=27/69/\r\n");
    Start("");
    Settings& s = P->Settings;
    s.ProgramDir = Dir.string() + "/";
    s.PrintDef = "GENERIC.PRN";
    s.Styles.Name[3] = "changed";
    const PrinterDefLoad missing = LoadPrinterDef(*P, "GENERIC.PRN");
    EXPECT_FALSE(missing.Found);
    EXPECT_EQ(s.PrintDef, "GENERIC.PRN");  // kept
    EXPECT_EQ(s.Styles.Name, PrintStyles{}.Name);

    std::filesystem::current_path("/");
    const PrinterDefLoad found = LoadPrinterDef(*P, "epson.prn");  // any case
    EXPECT_TRUE(found.Found);
    EXPECT_EQ(s.PrintDef, "epson.prn");
    EXPECT_EQ(s.Styles.Name[2], "Bold");
    EXPECT_EQ(s.Styles.Code[2], "27/69/");
    EXPECT_EQ(s.Styles.Name[3], "Condensed");
}

TEST_F(PrinterFilesTest, SetprinterShowsAndSwitchesStyles) {
    Keys("{Down}{Down}{Enter}{Esc}", [](Program& q) { SetPrinterStyles(q); }, 4, [&] {
        // Row 7, centred on column 31: names in 15 columns, the state in the last three.
        EXPECT_EQ(TextAt(*P, 7, 24, 1), "\xDA");
        EXPECT_EQ(TextAt(*P, 8, 26, 15), "Align       OFF");
        EXPECT_EQ(TextAt(*P, 10, 26, 15), "Condensed   ON ");
        EXPECT_EQ(TextAt(*P, 14, 26, 10), "Setprinter");
        EXPECT_EQ(TextAt(*P, 15, 24, 1), "\xC0");
    });
    const Settings& s = P->Settings;
    EXPECT_EQ(s.PrinterSetup, "27/15/");

    // A longer name widens every entry.
    Keys(
        "{Esc}",
        [](Program& q) {
            q.Settings.Styles.Name[4] = "Double-Width";
            q.Settings.PrinterSetup = "27/77/";
            SetPrinterStyles(q);
        },
        1,
        [&] {
            EXPECT_TRUE(Shows("Double-Width  ON "));
            EXPECT_TRUE(Shows("Align         OFF"));
        });

    // "Setprinter" leads to the Printer Setup dialog and empties the setup.
    Keys("{End}{Enter}{Esc}{Esc}", [](Program& q) {
        q.Settings.PrinterSetup = "27/15/";
        SetPrinterStyles(q);
    });
    EXPECT_EQ(P->Settings.PrinterSetup, "");
    EXPECT_EQ(P->Screen.Depth, 0);
}

TEST_F(PrinterFilesTest, PrinterSetupChangesPortAndPrinterDef) {
    testing::WriteBytes("EPSON.PRN", "Align=27/64/\nBold=27/69/\nBad line\n");
    Keys("{Enter}lpt2:{Enter}{Down}{Enter}{Enter}{Esc}", [](Program& q) { PrinterSetupMenu(q); }, 11, [&] {
        // Row 8, centred on column 40, the values shown; the skipped line noted in the frame.
        EXPECT_TRUE(Shows("Printer port: lpt2:"));
        EXPECT_TRUE(Shows("Def. File : " + Dir.string() + "/EPSON.PRN"));
        EXPECT_TRUE(Shows(" 1 line not read "));
    });
    const Settings& s = P->Settings;
    EXPECT_EQ(s.Printer, "lpt2:");
    EXPECT_EQ(s.PrintDef, Dir.string() + "/EPSON.PRN");
    EXPECT_EQ(s.Styles.Name[2], "Bold");
    EXPECT_EQ(platform::CurrentDirectory(), Dir.string());

    Keys("{Enter}{Esc}{Esc}", [](Program& q) { PrinterSetupMenu(q); });  // Esc at the prompt keeps the port
    EXPECT_EQ(P->Settings.Printer, "LPT1:");
    EXPECT_EQ(P->Screen.Depth, 0);
}

TEST_F(PrinterFilesTest, PrintOnPrinterSendsStartSequenceThenBody) {
    setenv("VORA_LPT2", (Dir / "out.bin").c_str(), 1);
    Start("");
    P->Settings.Printer = "LPT2:";
    P->Settings.PrinterSetup = "27/15/27/52/";
    P->Settings.EndPrint = "12/X/";  // never sent, so never in the way
    EXPECT_TRUE(PrintOnPrinter(*P, "ABC\r\n\x0c"));
    EXPECT_EQ(testing::ReadBytes((Dir / "out.bin").string()), Bytes({27, 15, 27, 52, 13}) + "ABC\r\n\x0c");

    // Not printed: the bell and the message, waiting for a key, and beside it why.
    const struct {
        const char* Printer;
        const char* Setup;
        const char* Lpt3;  // VORA_LPT3, or none
        std::vector<std::string> Says;
    } failures[] = {
        {"LPT3:", "", nullptr, {"Not printed: LPT3: not mapped (set VORA_LPT3)", "PRINTER=LPT3:"}},
        {"LPT2:", "27/E/", nullptr, {"Not printed: PRINTERSETUP=27/E/ is not a code string", "Setprinter"}},
        {"LPT3:", "", "|false", {"LPT3: the print program failed (exit status 1)", "VORA_LPT3=|false"}},
        {"LPT3:", "", "|cat /no/such/file", {"LPT3: cat: /no/such/file", "PRINTER=LPT3:"}},
    };
    for (const auto& f : failures) {
        if (f.Lpt3) setenv("VORA_LPT3", f.Lpt3, 1);
        else unsetenv("VORA_LPT3");
        Start("x");
        P->Settings.Printer = f.Printer;
        P->Settings.PrinterSetup = f.Setup;
        {
            testing::AtWait message(*Console, 1, [&] {
                EXPECT_TRUE(Shows("Device Not Ready or Output Error")) << f.Printer;
                std::string screen;
                for (int r = 1; r <= 25; ++r) screen += TextAt(*P, r, 1, 80);
                // The note's lines run together: blanks at their ends dropped.
                std::string joined;
                for (char c : screen) {
                    if (c == ' ' && !joined.empty() && joined.back() == ' ') continue;
                    joined += c;
                }
                for (const std::string& text : f.Says)
                    EXPECT_NE(joined.find(text), std::string::npos) << text << "\n" << joined;
            });
            EXPECT_FALSE(PrintOnPrinter(*P, "x")) << f.Printer;
        }
        EXPECT_EQ(Bells(), 1) << f.Printer;
    }
    unsetenv("VORA_LPT3");
    EXPECT_EQ(testing::ReadBytes((Dir / "out.bin").string()), Bytes({27, 15, 27, 52, 13}) + "ABC\r\n\x0c");

    // A PRINTER that is a plain file takes the job without codes it cannot be meant to get.
    Start("");
    P->Settings.Printer = (Dir / "PRINTED.TXT").string();
    P->Settings.PrinterSetup = "27/E/";
    EXPECT_TRUE(PrintOnPrinter(*P, "ABC\r\n"));
    EXPECT_EQ(testing::ReadBytes((Dir / "PRINTED.TXT").string()), "\rABC\r\n");
    EXPECT_NE(P->Keys.Note.find("without printer codes: PRINTERSETUP=27/E/ is not a code string"), std::string::npos);
    EXPECT_EQ(Bells(), 0);
}

}  // namespace
}  // namespace vora
