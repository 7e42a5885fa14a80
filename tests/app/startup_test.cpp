/*
 * Checks where a pull-down menu lands on the screen, and what start-up leaves in a program's
 * settings when the directory holds no configuration. The first test only computes placements; the
 * second runs the whole start-up from a temporary directory, once per drive table.
 */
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
        std::vector<std::string> Items;
        int Centre, Left, Width;
    } cases[] = {
        {{"Open", "Create", "Modify"}, 15, 12, 10},       // 15 - 6/2, 6 + 4
        {{"Directories", "Telephone Fieldname"}, 55, 46, 23},
        {{"A very long pull-down item here"}, 70, 44, 35},  // moved left until left + width is 79
        {{"Long enough item"}, 3, 2, 20},                    // never left of column 2
    };
    for (const Case& c : cases) {
        // The longest item sets the size, and halving drops the remainder: 19 characters centred
        // on 55 give left 55 - 9 = 46 and width 19 + 4 = 23.
        PullDownPlace p = PlacePullDown(c.Items.data(), static_cast<int>(c.Items.size()), c.Centre);
        EXPECT_EQ(p.Left, c.Left) << c.Items[0];
        EXPECT_EQ(p.Width, c.Width) << c.Items[0];
    }
}

TEST(StartUp, DefaultsWithoutConfiguration) {
    testing::TempTree tree;
    const std::filesystem::path dir = tree.Root();
    tree.Enter("");
    for (const char* drives : {"", "A=/tmp"}) {
        platform::SetDriveTableForTesting(std::string(drives));
        // A new console and Program each pass keep settings and open windows from carrying over.
        platform::HeadlessConsole console{{}, nullptr, nullptr, false};
        Program p{console};
        StartUp(p);
        EXPECT_EQ(p.Settings.DataDir, dir.string() + "/");
        EXPECT_EQ(p.Settings.FormsDir, p.Settings.DataDir);
        EXPECT_EQ(p.Settings.ActionDir, p.Settings.DataDir);
        // Only the save directory depends on the drive table.
        EXPECT_EQ(p.Settings.SaveDir, *drives ? "A:\\" : p.Settings.DataDir);
        EXPECT_EQ(p.Settings.StartDir, p.Settings.DataDir);
        EXPECT_EQ(p.Settings.PrintDef, "GENERIC.PRN");
        EXPECT_EQ(p.Screen.Depth, 1);  // the base window
    }
    // The table outlives each Program, so it is reset for later tests.
    platform::SetDriveTableForTesting(std::nullopt);
}

}  // namespace
}  // namespace vora
