// The manual page renders cleanly and names every option the program takes.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "support/run_command.h"

namespace vora {
namespace {

const std::string Page = std::string(VORA_SOURCE_DIR) + "/docs/vora.1";

// groff's warnings (its standard error); the group keeps them from RunCommand's own redirection.
std::string Render(const std::string& options) {
    return testing::RunCommand("{ groff -man " + options + " '" + Page + "' 2>&1 >/dev/null; }");
}

TEST(ManualPage, RendersWithoutAWarning) {
    if (testing::RunCommand("command -v groff").empty()) GTEST_SKIP() << "groff is not installed";
    EXPECT_EQ(Render("-ww -Tutf8"), "");
    EXPECT_EQ(Render("-ww -Tascii"), "");
}

TEST(ManualPage, NamesEveryOptionOfTheHelp) {
    if (testing::RunCommand("command -v groff").empty()) GTEST_SKIP() << "groff is not installed";
    const std::string help = testing::RunCommand(std::string("'") + VORA_BINARY + "' --help");
    // Plain text without bold, underline or overstriking, hyphens as typed.
    const std::string page = testing::RunCommand("groff -man -Tascii -P-cbou '" + Page + "'");
    ASSERT_FALSE(page.empty());
    std::set<std::string> options;
    const std::regex option(R"((^|[\s\[|])(--?[a-z][a-z0-9-]*))");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
        options.insert((*it)[2]);
    EXPECT_GE(options.size(), 8u) << help;
    for (const std::string& o : options) EXPECT_NE(page.find(o), std::string::npos) << o << " is not in vora.1";
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "ENVIRONMENT",
                                "EXIT STATUS", "EXAMPLES", "SEE ALSO"})
        EXPECT_NE(page.find(std::string("\n") + section + "\n"), std::string::npos) << section;
}

}  // namespace
}  // namespace vora
