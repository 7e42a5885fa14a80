/*
 * Runs the list editor on scripted keys and compares the lines it leaves with the expected ones.
 * Run sets up three named fields, hands its own copy of the lines to ListEditor, which edits them
 * in place, and returns the result. The prompt selects the mode: ordinary text asks for typed
 * lines, while ChooseFieldMode offers the field names. A script has to end the editor with its
 * last key, or the test fails.
 */
#include <gtest/gtest.h>

#include "designer/list_editor.h"
#include "designer_fixture.h"
#include "support/at_wait.h"

namespace vora {
namespace {

struct ListEditorTest : testing::DesignerTest {
    std::vector<std::string> Run(const std::string& script, std::vector<std::string> lines, std::string_view prompt,
                                 int maxLines) {
        Start(script);
        FieldTable& t = P->Fields;
        t.Resize(3);
        t.FieldCount = 3;
        t.At(1).Name = "NAME:";
        t.At(2).Name = "CITY:";
        t.At(3).Name = "ZIP:";
        try {
            // ScriptEnded means that the keys ran out while the editor was still waiting for one.
            // Catching it turns a wrong number of closing keys into a failure of that case, and
            // the remaining cases still run.
            ListEditor(*P, "Title", prompt, lines, maxLines);
        } catch (const platform::ScriptEnded&) {
            ADD_FAILURE() << "the editor did not end";
        }
        return lines;
    }
};

TEST_F(ListEditorTest, EditsInsertsAndDeletesLines) {
    const struct {
        const char* What;
        std::string Script;
        std::vector<std::string> Before, After;
        int MaxLines = 64;
    } cases[] = {
        {"empty list goes straight to a new line", "A=1{Enter}{Esc}", {}, {"A=1"}},
        {"empty answer on an empty list ends it", "{Enter}", {}, {}},
        {"F10 appends", "{F10}C{Enter}{Esc}", {"A", "B"}, {"A", "B", "C"}},
        {"Ins inserts before the highlighted line", "{Down}{Ins}X{Enter}{Esc}", {"A", "B"}, {"A", "X", "B"}},
        {"Del deletes", "{Del}{Esc}", {"A", "B"}, {"B"}},
        {"deleting the last line ends the editor", "{Del}", {"A"}, {}},
        {"Enter edits", "{Enter}Z{Enter}{Esc}", {"A", "B"}, {"Z", "B"}},
        {"an empty result deletes", "{Enter}{Del}{Enter}{Esc}", {"A", "B"}, {"B"}},
        {"a blank line counts as empty", "{Enter}   {Enter}{Esc}", {"A", "B"}, {"B"}},
        {"at the maximum F10 and Ins add nothing", "{F10}{Ins}{Esc}", {"A", "B"}, {"A", "B"}, 2},
    };
    // A script without a final {Esc} also checks that the editor ends by itself, as when {Del}
    // removes the only line.
    for (const auto& c : cases) EXPECT_EQ(Run(c.Script, c.Before, "Enter line", c.MaxLines), c.After) << c.What;
}

TEST_F(ListEditorTest, FieldChoosingModeOffersTheFieldNames) {
    // The choosing list stays on the last field chosen; Esc keeps the line.
    EXPECT_EQ(Run("{Down}{Enter}{F10}{Down}{Enter}{F10}{Esc}{Esc}", {}, ChooseFieldMode, 3),
              (std::vector<std::string>{"CITY:", "ZIP:"}));
    // The first {Esc} leaves the choosing list with NAME: unchanged, the second ends the editor.
    EXPECT_EQ(Run("{Enter}{Esc}{Esc}", {"NAME:"}, ChooseFieldMode, 3), (std::vector<std::string>{"NAME:"}));
}

TEST_F(ListEditorTest, WindowShowsTitleAndAddHint) {
    Start("{Esc}");
    std::vector<std::string> lines = {"A=1"};
    // Set up before the call, so that the checks see the window while it is open and not after
    // {Esc} has closed it.
    testing::AtWait shown(*Console, 1, [&] {
        // Row 4, 3 rows high, 17 wide, centred on column 40.
        EXPECT_EQ(TextAt(*P, 4, 34, 5), "Title");
        EXPECT_EQ(TextAt(*P, 5, 34, 3), "A=1");
        // 17 columns centred on column 40 run from 32 to 48. The hint is looked for anywhere in
        // the bottom row.
        EXPECT_NE(TextAt(*P, 6, 32, 17).find("[F10 - Add]"), std::string::npos);
    });
    ListEditor(*P, "Title", "Enter line", lines, 64);
}

}  // namespace
}  // namespace vora
