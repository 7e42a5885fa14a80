// Each library (a layer, or a command folder) is compiled against an include
// root that holds links to its own folders and to those of the libraries it
// uses: a header of any other folder is not there, so an include of it cannot
// compile. The roots are checked as the build made them, and every source
// file against the root of its library, headers no source of it includes too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace vora {
namespace {

namespace fs = std::filesystem;

// The roots are made in the build directory, beside the program; beside each
// root NAME, NAME.folders names the library's own folders.
fs::path Roots() { return fs::path(VORA_BINARY).parent_path() / "layers"; }

bool Seen(const std::string& library, const std::string& header) { return fs::exists(Roots() / library / header); }

// Library name -> its own folders.
std::map<std::string, std::vector<std::string>> Libraries() {
    std::map<std::string, std::vector<std::string>> libraries;
    for (const auto& entry : fs::directory_iterator(Roots())) {
        if (entry.path().extension() != ".folders") continue;
        std::ifstream in(entry.path());
        for (std::string folder; std::getline(in, folder);)
            if (!folder.empty()) libraries[entry.path().stem().string()].push_back(folder);
    }
    return libraries;
}

TEST(LayerRootsTest, EachLibrarySeesWhatItUsesAndNothingAbove) {
    const struct {
        std::string Library;
        std::vector<std::string> Seen;
        std::vector<std::string> Unseen;
    } cases[] = {
        {"platform", {"platform/console.h"}, {"ui/keys.h", "program/program.h", "program/settings.h"}},
        {"ui",
         {"ui/screen_context.h", "ui/screen/screen.h", "platform/console.h"},
         {"program/program.h", "program/settings.h", "program/control.h", "datafile/field_table.h",
          "calc/calc_state.h", "dates/dates.h", "program/macro_state.h", "program/entry_state.h",
          "macros/macro_hooks.h"}},
        {"datafile",
         {"datafile/datafile_context.h", "datafile/field_table.h", "ui/keys.h"},
         {"program/program.h", "program/settings.h", "program/control.h", "calc/calc_state.h", "dates/dates.h",
          "program/search_state.h", "program/entry_state.h"}},
        {"engines",
         {"calc/calc_context.h", "dates/date_context.h", "datafile/field_table.h"},
         {"program/program.h", "program/settings.h", "program/control.h", "program/entry_state.h",
          "program/sort_state.h", "program/form_state.h", "record_view/record_screen.h"}},
        // The Program holds the subsystems' plain state; the macro recorder sits beside it.
        {"program",
         {"program/program.h", "program/entry_state.h", "macros/macro_hooks.h", "calc/calc_context.h"},
         {"record_view/record_screen.h", "entry/data_entry.h", "config/pick_file.h", "search/search.h"}},
        // The bottom of the commands sees none of them.
        {"record_view",
         {"record_view/record_screen.h", "program/program.h", "program/control.h"},
         {"entry/data_entry.h", "entry/entry_commands.h", "reports/report_def.h", "search/search.h",
          "interchange/export.h", "forms/form_fill.h", "sort/sort.h", "config/pick_file.h",
          "designer/designer.h"}},
        {"search",
         {"search/search.h", "record_view/field_entry.h"},
         {"entry/data_entry.h", "reports/report_def.h", "interchange/export.h", "sort/sort.h"}},
        {"sort", {"sort/sort.h", "record_view/field_entry.h"}, {"entry/data_entry.h", "search/search.h"}},
        {"interchange",
         {"interchange/export.h", "search/query.h", "designer/designer.h", "config/charset.h"},
         {"entry/data_entry.h", "forms/form_fill.h", "reports/report_def.h"}},
        {"forms", {"forms/form_fill.h", "interchange/export.h"}, {"entry/data_entry.h", "reports/report_def.h"}},
        {"reports",
         {"reports/report_def.h", "forms/form_fill.h", "sort/sort.h", "search/search.h"},
         {"entry/data_entry.h", "entry/entry_commands.h", "app/startup.h"}},
        // The top of the commands sees them all, and nothing of app/.
        {"entry",
         {"entry/data_entry.h", "reports/report_def.h", "record_view/record_screen.h", "macros/choose_macro.h"},
         {"app/startup.h", "app/opening_menu.h", "app/batch_run.h"}},
    };
    for (const auto& c : cases) {
        for (const std::string& header : c.Seen) EXPECT_TRUE(Seen(c.Library, header)) << c.Library << " " << header;
        for (const std::string& header : c.Unseen)
            EXPECT_FALSE(Seen(c.Library, header)) << c.Library << " " << header;
    }
}

// No header is let through on its own: a root holds only links to whole
// folders of src/, and every folder of src/ belongs to one library.
TEST(LayerRootsTest, RootsHoldWholeFoldersAndEveryFolderHasOneLibrary) {
    const auto libraries = Libraries();
    ASSERT_FALSE(libraries.empty());
    std::map<std::string, int> owners;
    for (const auto& [library, own] : libraries) {
        for (const std::string& folder : own) ++owners[folder];
        for (const auto& entry : fs::directory_iterator(Roots() / library)) {
            const std::string name = entry.path().filename().string();
            std::error_code error;
            EXPECT_TRUE(entry.is_symlink() && fs::is_directory(entry.path()) &&
                        fs::equivalent(entry.path(), fs::path(VORA_SOURCE_DIR) / "src" / name, error))
                << library << " " << name;
        }
    }
    for (const auto& entry : fs::directory_iterator(fs::path(VORA_SOURCE_DIR) / "src")) {
        if (!entry.is_directory()) continue;
        EXPECT_EQ(owners[entry.path().filename().string()], 1) << entry.path();
    }
}

// A library uses another when it sees one of that library's own folders; no
// chain of uses comes back to where it started.
TEST(LayerRootsTest, LibrariesFormAGraphWithoutCycles) {
    const auto libraries = Libraries();
    std::map<std::string, std::set<std::string>> uses;
    for (const auto& [library, own] : libraries)
        for (const auto& [other, otherOwn] : libraries)
            if (other != library && Seen(library, otherOwn.front())) uses[library].insert(other);
    // Kahn's order: a library is placed once all it uses are placed.
    std::set<std::string> placed;
    for (bool progress = true; progress;) {
        progress = false;
        for (const auto& [library, own] : libraries) {
            if (placed.count(library)) continue;
            bool ready = true;
            for (const std::string& used : uses[library]) ready = ready && placed.count(used);
            if (ready) progress = placed.insert(library).second;
        }
    }
    for (const auto& [library, own] : libraries) EXPECT_TRUE(placed.count(library)) << library << " is on a cycle";
}

// Every quoted include of every file (headers too, which the compiler checks
// only where a source includes them) is in the root of the file's library.
TEST(LayerRootsTest, EverySourceIncludesOnlyWhatItsLibrarySees) {
    const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    int checked = 0;
    for (const auto& [library, own] : Libraries()) {
        for (const std::string& folder : own) {
            for (const auto& entry : fs::recursive_directory_iterator(fs::path(VORA_SOURCE_DIR) / "src" / folder)) {
                if (!entry.is_regular_file()) continue;
                std::ifstream in(entry.path());
                for (std::string line; std::getline(in, line);) {
                    std::smatch m;
                    if (!std::regex_search(line, m, include)) continue;
                    ++checked;
                    EXPECT_TRUE(Seen(library, m[1].str())) << entry.path() << " includes " << m[1].str();
                }
            }
        }
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace vora
