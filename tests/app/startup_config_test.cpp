#include <gtest/gtest.h>

#include <filesystem>

#include "app/startup.h"
#include "datafile/datafile_fixture.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "program/program.h"
#include "support/headless_program.h"
#include "support/temp_tree.h"

namespace vora {
namespace {

// Start-up with a configuration file in the program directory.
struct StartUpConfigTest : ::testing::Test, testing::HeadlessProgram {
    testing::TempTree tree;
    std::filesystem::path dir = tree.Root();

    void SetUp() override {
        std::filesystem::create_directory(dir / "Data");
    }
    // Runs start-up on `script`; false when it stopped waiting for keys.
    bool Start(const std::string& config, const std::string& script) {
        std::filesystem::current_path(dir);
        testing::WriteBytes("VORA.CNF", config);
        StartProgram(script);
        try {
            StartUp(*p);
        } catch (const platform::ScriptEnded&) {
            return false;
        }
        return true;
    }
};

TEST_F(StartUpConfigTest, ConfiguredDataDirectory) {
    const std::string data = (dir / "Data").string();
    struct Case {
        std::string config, script;
        std::string dataDir;
    } cases[] = {
        {"DATAHOME=" + data + "\r\n", "", data + "/"},                       // entered without a question
        {"DATAHOME=" + (dir / "data").string() + "\r\n", "", data + "/"},    // found whatever its case
        {"DATAHOME=/no/such/dir\r\n", data + "{Enter}", data + "/"},        // asked for another
        {"DATAHOME=/no/such/dir\r\n", "{Esc}", dir.string() + "/"},         // no answer: where it started
        {"", "", dir.string() + "/"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Start(c.config, c.script)) << c.config;
        EXPECT_EQ(p->settings.DataDir, c.dataDir) << c.config;
        EXPECT_EQ(p->settings.FormsDir, c.dataDir) << c.config;
        EXPECT_EQ(p->settings.ProgramDir, dir.string() + "/") << c.config;
    }
    EXPECT_FALSE(Start("DATAHOME=/no/such/dir\r\n", ""));
    EXPECT_NE(TextAt(*p, 10, 1, 80).find("New Data Directory: "), std::string::npos);
}

TEST_F(StartUpConfigTest, ConfiguredColoursAndSettings) {
    ASSERT_TRUE(Start("\"TEXT=HIWHITE/BLACK\"\r\n\"DATEFORM=DD/MM/YY\"\r\n\"SAVEDRIVE=/tmp/\"\r\n", ""));
    EXPECT_EQ(p->settings.TextAttr, MakeAttr(15, 0));
    EXPECT_EQ(CellAt(*p, 12, 40).attr, MakeAttr(15, 0));  // the base window
    EXPECT_EQ(p->settings.DateForm, "DD/MM/YY");
    EXPECT_EQ(p->settings.SaveDir, "/tmp/");
}

}  // namespace
}  // namespace vora
