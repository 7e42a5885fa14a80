/*
 * Checks message boxes in two ways: whole calls to MessageBox fed by a key script, and a
 * MessageBoxWidget driven in steps so that its cells can be read while it still waits. The field
 * length selects what is tested: 0 waits for a single key, 1 takes a one-character answer beside
 * the question, and a wide field puts the prompt in the top frame. Each test calls Begin before
 * opening a box, because the frame checks compare against the colours it stores. Boxes left open
 * are read and then closed or abandoned by a new Begin, while finished ones must leave a blank
 * screen and no open window.
 */
#include "ui/message_box.h"

#include "headless_fixture.h"
#include "support/widget_keys.h"

namespace vora {
namespace {

// Attribute expected of the cells just outside a box, which drawing it must not touch.
constexpr uint8_t Screen = 0x07;

struct MessageBoxTest : testing::Headless {
    // Both stay 0 until Begin fills them, so a frame check made earlier would compare against the
    // wrong colours.
    uint8_t Text = 0, Data = 0;
    void Begin(const std::string& script) {
        Start(script);
        // Read after Start, so that the expected colours come from the settings of the program the
        // box is drawn with.
        Text = P->Settings.TextAttr;
        Data = P->Settings.DataAttr;
    }
    // The frame of a 3-row box at row 10 from `left` to `right`, in the text colour.
    void ExpectFrame(int left, int right) {
        EXPECT_EQ(CharAt(10, left), '\xDA');
        EXPECT_EQ(CharAt(10, right), '\xBF');
        EXPECT_EQ(CharAt(12, left), '\xC0');
        EXPECT_EQ(CharAt(12, right), '\xD9');
        EXPECT_EQ(CharAt(11, left), '\xB3');
        EXPECT_EQ(CharAt(11, right), '\xB3');
        for (int c = left; c <= right; ++c) {
            EXPECT_EQ(AttrAt(10, c), Text) << c;
            EXPECT_EQ(AttrAt(12, c), Text) << c;
        }
        EXPECT_EQ(AttrAt(11, left), Text);
        EXPECT_EQ(AttrAt(11, right), Text);
        // These probes look one cell past each side, so left must be at least 2 and right at most
        // 79.
        EXPECT_EQ(AttrAt(11, left - 1), Screen);
        EXPECT_EQ(AttrAt(11, right + 1), Screen);
        EXPECT_EQ(AttrAt(9, left), Screen);
        EXPECT_EQ(AttrAt(13, left), Screen);
    }
    // Holds only if the screen was blank before the box opened, as it is after Begin.
    void ExpectScreenRestored() {
        for (int r = 1; r <= 24; ++r) EXPECT_EQ(TextAt(*P, r, 1, 80), std::string(80, ' ')) << r;
        EXPECT_EQ(P->Screen.Depth, 0);
    }
};

TEST_F(MessageBoxTest, KeyWaitBox) {
    Begin("x");
    std::string answer;
    // Mode 1 returns at once with the box open: read it, then take a key in a fresh box.
    EXPECT_EQ(MessageBox(*P, "MACROS.QBX file not found !", answer, 0, BoxMode::LeaveOpen), 0);
    ExpectFrame(26, 54);
    EXPECT_EQ(TextAt(*P, 11, 27, 27), "MACROS.QBX file not found !");
    for (int c = 27; c <= 53; ++c) EXPECT_EQ(AttrAt(11, c), Text);
    EXPECT_EQ(P->Screen.Depth, 1);
    EXPECT_FALSE(P->Screen.Frame.CursorVisible);
    // Without this the first box would still be open below the second, and the depth would not
    // return to 0.
    CloseWindow(*P);

    // The "x" is still in the script, since the first call read no key.
    EXPECT_EQ(MessageBox(*P, "MACROS.QBX file not found !", answer, 0, BoxMode::Normal), 0);
    EXPECT_EQ(answer, "x");
    ExpectScreenRestored();
}

TEST_F(MessageBoxTest, KeyWaitAnswers) {
    struct Case {
        const char* Keys;
        BoxMode Mode;
        // The type is qualified because the member bears the same name and would otherwise hide it
        // inside the struct.
        vora::BoxKeys BoxKeys;
        std::string Answer;
    } cases[] = {
        {"q", BoxMode::Normal, BoxKeys::Typed, "q"},
        {"q", BoxMode::Capitals, BoxKeys::Typed, "Q"},
        {"{Enter}", BoxMode::Normal, BoxKeys::Typed, "preset"},  // Enter keeps the answer
        {"{Esc}", BoxMode::Normal, BoxKeys::Typed, "\x1B"},
        {"{F3}", BoxMode::Normal, BoxKeys::Typed, std::string(1, '\0')},
        {"{F3}", BoxMode::Normal, BoxKeys::Recorder, std::string("\0=", 2)},  // both codes for the macro recorder
        {"{Enter}", BoxMode::Normal, BoxKeys::Recorder, std::string("\r\0", 2)},
        {"{Esc}", BoxMode::Normal, BoxKeys::Recorder, "\x1B"},  // Esc is taken as a plain key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Keys);
        Begin(c.Keys);
        std::string answer = "preset";
        MessageBox(*P, "Press a key", answer, 0, c.Mode, c.BoxKeys);
        EXPECT_EQ(answer, c.Answer);
    }
}

TEST_F(MessageBoxTest, YesNoBox) {
    const std::string question = " A macro is assigned to this key - Write over ? (y/N)";
    struct Case {
        const char* Keys;
        std::string Answer;
    } cases[] = {{"y{Enter}", "Y"}, {"{Enter}", "N"}, {"{Esc}", ""}, {"n{Enter}", "N"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Keys);
        Begin(c.Keys);
        std::string answer = "N";
        // The return value is the field length even after Esc, so only the empty answer tells a
        // cancelled box from an answered one.
        EXPECT_EQ(MessageBox(*P, question, answer, 1, BoxMode::Capitals), 1);
        EXPECT_EQ(answer, c.Answer);
        ExpectScreenRestored();
    }

    // The box as it stands while the answer is awaited.
    Begin("");
    MessageBoxWidget box(question, "N", 1, BoxMode::Capitals);
    EXPECT_EQ(testing::DriveWidget(*P, box, ""), std::nullopt);
    // 53 characters of question, 1 of field and 2 of frame make 56 columns, 12 to 67.
    ExpectFrame(12, 67);
    EXPECT_EQ(TextAt(*P, 11, 13, 53), question);
    EXPECT_EQ(CharAt(11, 66), 'N');
    EXPECT_EQ(AttrAt(11, 66), Data);
    EXPECT_EQ(AttrAt(11, 65), Text);
    EXPECT_EQ(P->Screen.Frame.CursorRow, 11);
    EXPECT_EQ(P->Screen.Frame.CursorCol, 66);
    EXPECT_EQ(testing::AnswerKeys(*P, box, "y{Enter}"), "Y");
}

TEST_F(MessageBoxTest, InputPrompt) {
    Begin("");
    MessageBoxWidget box(" Enter filename : ", "OLD", 67, BoxMode::Normal);
    EXPECT_EQ(testing::DriveWidget(*P, box, "abc"), std::nullopt);
    ExpectFrame(6, 74);
    EXPECT_EQ(TextAt(*P, 10, 8, 18), " Enter filename : ");
    EXPECT_EQ(TextAt(*P, 10, 7, 1), "\xC4");
    // Typing replaced the preset "OLD" instead of adding to it, and the unused cell after it holds
    // 0xFF, not a space.
    EXPECT_EQ(TextAt(*P, 11, 7, 4), "abc\xFF");
    for (int c = 7; c <= 73; ++c) EXPECT_EQ(AttrAt(11, c), Data) << c;
    EXPECT_EQ(CharAt(11, 74), '\xB3');
    EXPECT_EQ(testing::AnswerKeys(*P, box, "{Enter}"), "abc");

    Begin("abc{Enter}");
    std::string answer = "";
    EXPECT_EQ(MessageBox(*P, " Enter filename : ", answer, 67, BoxMode::Capitals), 67);
    EXPECT_EQ(answer, "ABC");
    ExpectScreenRestored();

    Begin("abc{Esc}");
    answer = "OLD";
    MessageBox(*P, " Enter filename : ", answer, 67, BoxMode::Normal);
    // Esc empties the answer; the preset does not survive it.
    EXPECT_EQ(answer, "");

    Begin("{F2}");  // an extended key ends the prompt like Enter and is not passed on
    answer = "OLD";
    MessageBox(*P, " Enter filename : ", answer, 67, BoxMode::Normal);
    EXPECT_EQ(answer, "OLD");
    EXPECT_EQ(P->Screen.Depth, 0);
}

TEST_F(MessageBoxTest, WideInputIsReduced) {
    Begin("");
    std::string answer;
    // 78 is cut to 75, which with the frame takes 77 columns, 2 to 78.
    EXPECT_EQ(MessageBox(*P, " Name : ", answer, 78, BoxMode::LeaveOpen), 75);
    ExpectFrame(2, 78);
    CloseWindow(*P);

    // A key-wait message too long for the centring rule still stays on the screen.
    Begin("");
    const std::string longText(77, 'm');
    EXPECT_EQ(MessageBox(*P, longText, answer, 0, BoxMode::LeaveOpen), 0);
    // The text fills columns 3 to 79, which leaves the right frame on the last column.
    EXPECT_EQ(TopWindow(*P).Col + TopWindow(*P).Width - 1, 80);
    EXPECT_EQ(TextAt(*P, 11, 3, 77), longText);
}

}  // namespace
}  // namespace vora
