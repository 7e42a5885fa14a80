#include <gtest/gtest.h>

#include <filesystem>

#include "app/startup.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "program/program.h"
#include "support/file_faults.h"
#include "support/temp_tree.h"
#include "ui/pull_down.h"

namespace vora {
namespace {

TEST(PlacePullDown, CentresAndKeepsOnScreen) {
    struct Case {
        std::vector<std::string> items;
        int centre, left, width;
    } cases[] = {
        {{"Open", "Create", "Modify"}, 15, 12, 10},       // 15 - 6/2, 6 + 4
        {{"Directories", "Telephone Fieldname"}, 55, 46, 23},
        {{"A very long pull-down item here"}, 70, 44, 35},  // moved left until left + width is 79
        {{"Long enough item"}, 3, 2, 20},                    // never left of column 2
    };
    for (const Case& c : cases) {
        PullDownPlace p = PlacePullDown(c.items.data(), static_cast<int>(c.items.size()), c.centre);
        EXPECT_EQ(p.left, c.left) << c.items[0];
        EXPECT_EQ(p.width, c.width) << c.items[0];
    }
}

TEST(StartUp, DefaultsWithoutConfiguration) {
    testing::TempTree tree;
    const std::filesystem::path dir = tree.Root();
    tree.Enter("");
    for (const char* drives : {"", "A=/tmp"}) {
        platform::SetDriveTableForTesting(std::string(drives));
        platform::HeadlessConsole console{{}, nullptr, nullptr, false};
        Program p{console};
        StartUp(p);
        EXPECT_EQ(p.settings.DataDir, dir.string() + "/");
        EXPECT_EQ(p.settings.FormsDir, p.settings.DataDir);
        EXPECT_EQ(p.settings.ActionDir, p.settings.DataDir);
        EXPECT_EQ(p.settings.SaveDir, *drives ? "A:\\" : p.settings.DataDir);
        EXPECT_EQ(p.settings.StartDir, p.settings.DataDir);
        EXPECT_EQ(p.settings.PrintDef, "GENERIC.PRN");
        EXPECT_EQ(p.screen.depth, 1);  // the base window
    }
    platform::SetDriveTableForTesting(std::nullopt);
}

}  // namespace
}  // namespace vora
