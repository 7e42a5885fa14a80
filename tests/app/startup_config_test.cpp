#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "app/startup.h"
#include "datafile/datafile_fixture.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "program/program.h"
#include "support/at_wait.h"
#include "support/headless_program.h"
#include "support/temp_tree.h"

namespace vora {
namespace {

// Start-up with a configuration file in the program directory.
struct StartUpConfigTest : ::testing::Test, testing::HeadlessProgram {
    testing::TempTree Tree;
    std::filesystem::path Dir = Tree.Root();

    void SetUp() override {
        std::filesystem::create_directory(Dir / "Data");
    }
    // Runs start-up on `script`; `checks`, when given, run while it waits
    // after those keys, and `closing` answers it then.
    void Start(const std::string& config, const std::string& script, const std::function<void()>& checks = nullptr,
               const std::string& closing = "") {
        std::filesystem::current_path(Dir);
        testing::WriteBytes("VORA.CNF", config);
        StartProgram(script);
        std::optional<testing::AtScriptEnd> waiting;
        if (checks) waiting.emplace(*Console, closing, checks);
        StartUp(*P);
    }
};

TEST_F(StartUpConfigTest, ConfiguredDataDirectory) {
    const std::string data = (Dir / "Data").string();
    struct Case {
        std::string Config, Script;
        std::string DataDir;
    } cases[] = {
        {"DATAHOME=" + data + "\r\n", "", data + "/"},                       // entered without a question
        {"DATAHOME=" + (Dir / "data").string() + "\r\n", "", data + "/"},    // found whatever its case
        {"DATAHOME=/no/such/dir\r\n", data + "{Enter}", data + "/"},        // asked for another
        {"DATAHOME=/no/such/dir\r\n", "{Esc}", Dir.string() + "/"},         // no answer: where it started
        {"", "", Dir.string() + "/"},
    };
    for (const Case& c : cases) {
        Start(c.Config, c.Script);
        EXPECT_EQ(P->Settings.DataDir, c.DataDir) << c.Config;
        EXPECT_EQ(P->Settings.FormsDir, c.DataDir) << c.Config;
        EXPECT_EQ(P->Settings.ProgramDir, Dir.string() + "/") << c.Config;
    }
    // Without a key the question waits.
    const auto asked = [&] { EXPECT_NE(TextAt(*P, 10, 1, 80).find("New Data Directory: "), std::string::npos); };
    Start("DATAHOME=/no/such/dir\r\n", "", asked, "{Esc}");
}

// The reads of directories the start made are handed to the opening that
// follows; once it has entered the data directory, relative names are
// looked for there, not in the directory it started in.
TEST_F(StartUpConfigTest, TheStartsReadsFollowItIntoTheDataDirectory) {
    testing::WriteBytes((Dir / "Data" / "cust.cal").string(), "");
    std::filesystem::current_path(Dir);
    testing::WriteBytes("VORA.CNF", "DATAHOME=" + (Dir / "Data").string() + "\r\n");
    platform::DirectoryListings atStart;
    EXPECT_FALSE(platform::IsRegularFile("CUST.CAL", &atStart));  // the start directory read
    StartProgram("");
    StartUp(*P, &atStart);
    ASSERT_EQ(platform::CurrentDirectory(), (Dir / "Data").string());
    EXPECT_TRUE(platform::IsRegularFile("CUST.CAL", &atStart));
}

TEST_F(StartUpConfigTest, ConfiguredColoursAndSettings) {
    Start("\"TEXT=HIWHITE/BLACK\"\r\n\"DATEFORM=DD/MM/YY\"\r\n\"SAVEDRIVE=/tmp/\"\r\n", "");
    EXPECT_EQ(P->Settings.TextAttr, MakeAttr(15, 0));
    EXPECT_EQ(CellAt(*P, 12, 40).Attr, MakeAttr(15, 0));  // the base window
    EXPECT_EQ(P->Settings.DateForm, "DD/MM/YY");
    EXPECT_EQ(P->Settings.SaveDir, "/tmp/");
}

// The configuration file and the printer file it names are found in the
// program directory whatever their case, and not when missing.
TEST_F(StartUpConfigTest, ConfigurationAndPrinterFilesInAnyCase) {
    struct Case {
        std::string ConfigName, Config, PrinterName;
        bool Configured;  // the config's DATEFORM taken
        bool Printer;     // the printer file's styles taken
    } cases[] = {
        {"VORA.CNF", "", "GENERIC.PRN", true, true},
        {"vora.cnf", "", "generic.prn", true, true},
        {"Vora.Cnf", "\"PRINTDEF=EPSON.PRN\"\r\n", "epson.prn", true, true},
        {"VORA.CNF", "\"PRINTDEF=EPSON.PRN\"\r\n", "GENERIC.PRN", true, false},
        {"", "", "Generic.Prn", false, true},
        {"", "", "", false, false},
    };
    for (const Case& c : cases) {
        Tree.Clear();
        std::filesystem::create_directory(Dir / "Data");
        std::filesystem::current_path(Dir);
        if (!c.ConfigName.empty()) testing::WriteBytes(c.ConfigName, "\"DATEFORM=DD/MM/YY\"\r\n" + c.Config);
        if (!c.PrinterName.empty()) testing::WriteBytes(c.PrinterName, "Align=27/64/\r\nBold=27/69/\r\n");
        StartProgram("");
        StartUp(*P);
        EXPECT_EQ(P->Settings.DateForm == "DD/MM/YY", c.Configured) << c.ConfigName << " " << c.PrinterName;
        EXPECT_EQ(P->Settings.Styles.Code[2] == "27/69/", c.Printer) << c.ConfigName << " " << c.PrinterName;
    }
}

}  // namespace
}  // namespace vora
