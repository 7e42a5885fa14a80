// The record number and the prompt line are each drawn as fewer, shorter
// texts than the blanks and the text over them: the cells are the same.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless_console.h"
#include "program/program.h"
#include "record_view/field_entry.h"
#include "record_view/record_screen.h"
#include "ui/screen/screen.h"

namespace vora {
namespace {

struct Lines : ::testing::Test {
    platform::HeadlessConsole FastConsole{{}, nullptr, nullptr, false};
    platform::HeadlessConsole SlowConsole{{}, nullptr, nullptr, false};
    Program Fast{FastConsole};
    Program Slow{SlowConsole};

    void SetUp() override {
        for (auto& cell : Fast.Screen.Frame.Cells) cell = {'#', 0x4E};
        Slow.Screen.Frame = Fast.Screen.Frame;
    }
};

TEST_F(Lines, TheRecordNumberOverSevenBlanks) {
    for (const int n : {0, 1, 9, 99999, 123456, 1234567, 2147483647, -5, -2147483647}) {
        SCOPED_TRACE(n);
        Fast.Records.CurrentRecord = n;
        DrawRecordNumber(Fast);
        PutText(Slow, 25, 73, "       ", Slow.Settings.TextAttr);
        PutText(Slow, 25, 73, " " + std::to_string(n), Slow.Settings.TextAttr);
        ASSERT_EQ(Fast.Screen.Frame.Cells, Slow.Screen.Frame.Cells);
    }
}

TEST_F(Lines, ThePromptOverTheBlanksOfItsRow) {
    Fast.Fields.Resize(1);
    Fast.Fields.FieldCount = 1;
    Fast.Fields.At(1) = {"NAME:", 5, 3, 10, "", std::string(5, ' '), "", 0};
    for (const size_t length : {0, 1, 40, 78, 79, 80, 130}) {
        SCOPED_TRACE(length);
        std::string prompt(length, 'p');
        for (size_t i = 0; i < length; ++i) prompt[i] = static_cast<char>('a' + i % 26);
        Fast.Fields.At(1).Prompt = prompt;
        DrawPromptAndStatus(Fast);
        // Row 23 as blanks, then the prompt over them; row 24, which the
        // status covers after, as the program drew it.
        Slow.Screen.Frame = Fast.Screen.Frame;
        for (int c = 1; c <= 80; ++c) Slow.Screen.Frame.at(23, c) = {'#', 0x4E};
        PutText(Slow, 23, 1, Slow.Settings.Blanks79, Slow.Settings.TextAttr);
        PutText(Slow, 23, 1, prompt, Slow.Settings.HighlightAttr);
        for (int c = 1; c <= 80; ++c) Slow.Screen.Frame.at(24, c) = Fast.Screen.Frame.at(24, c);
        ASSERT_EQ(Fast.Screen.Frame.Cells, Slow.Screen.Frame.Cells);
        for (int c = 1; c <= 80; ++c) Fast.Screen.Frame.at(23, c) = {'#', 0x4E};
    }
}

}  // namespace
}  // namespace vora
