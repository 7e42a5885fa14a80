// Each layer is compiled against an include root that holds only its own
// folders and those below it: a header of a higher layer is not there, so an
// upward include cannot compile. The roots are checked as the build made them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vora {
namespace {

namespace fs = std::filesystem;

// The roots are made in the build directory, beside the program.
bool Seen(const std::string& layer, const std::string& header) {
    return fs::exists(fs::path(VORA_BINARY).parent_path() / "layers" / layer / header);
}

TEST(LayerRootsTest, EachLayerSeesItselfAndBelowAndNothingAbove) {
    const struct {
        std::string layer;
        std::vector<std::string> seen;
        std::vector<std::string> unseen;
    } cases[] = {
        {"platform", {"platform/console.h"}, {"ui/keys.h", "program/program.h", "program/settings.h"}},
        {"ui",
         {"ui/screen_context.h", "ui/screen/screen.h", "platform/console.h"},
         {"program/program.h", "program/settings.h", "program/control.h", "datafile/field_table.h", "calc/calc_state.h",
          "dates/dates.h", "program/macro_state.h", "program/entry_state.h"}},
        {"datafile",
         {"datafile/datafile_context.h", "datafile/field_table.h", "ui/keys.h"},
         {"program/program.h", "program/settings.h", "program/control.h", "calc/calc_state.h", "dates/dates.h",
          "program/search_state.h", "program/entry_state.h"}},
        {"engines",
         {"calc/calc_context.h", "dates/date_context.h", "datafile/field_table.h"},
         {"program/program.h", "program/settings.h", "program/control.h", "program/entry_state.h", "program/sort_state.h",
          "program/form_state.h"}},
        {"program", {"program/program.h", "macros/macro_hooks.h", "calc/calc_context.h"}, {"entry/data_entry.h"}},
        {"commands",
         {"program/program.h", "program/settings.h", "program/control.h", "program/entry_state.h", "calc/calc_context.h"},
         {"app/startup.h", "app/opening_menu.h", "app/batch_run.h"}},
    };
    for (const auto& c : cases) {
        for (const std::string& header : c.seen) EXPECT_TRUE(Seen(c.layer, header)) << c.layer << " " << header;
        for (const std::string& header : c.unseen) EXPECT_FALSE(Seen(c.layer, header)) << c.layer << " " << header;
    }
}

}  // namespace
}  // namespace vora
