#include "ui/edit_field.h"

#include "headless_fixture.h"
#include "support/widget_keys.h"

namespace vora {
namespace {

constexpr uint8_t kEdit = 0x70, kDone = 0x1E, kWin = 0x17;

struct EditFieldTest : testing::Headless {
    std::string value;
    EditResult end;
    // Edits `initial` in a width-`width` field at (1, 3) of a window at (5, 10).
    void Edit(const std::string& initial, int width, const std::string& script) {
        Start(script);
        OpenWindow(*p, 5, 10, 3, 40, kWin, kWin, 1);
        value = initial;
        end = EditField(*p, 1, 3, value, width, kEdit, kDone);
    }
};

const EditResult kEnter = EditResult::Accepted(), kEsc = EditResult::Cancelled();
EditResult By(uint8_t scanCode) { return EditResult::EndedBy(scanCode); }

struct EditCase {
    const char* initial;
    int width;
    const char* keys;
    const char* value;
    EditResult end;
    int bells;
};

TEST_F(EditFieldTest, KeyScripts) {
    const EditCase cases[] = {
        {"ABC", 10, "X{Enter}", "X", kEnter, 0},                      // the first key replaces the value
        {"ABC", 10, "{Right}X{Enter}", "AXC", kEnter, 0},             // moving first keeps it
        {"ABC", 10, "{C-Right}D{Enter}", "ABCD", kEnter, 0},
        {"", 10, "{Right}{Right}{Right}{Right}{Right}{Right}Z{Enter}", "Z", kEnter, 0},
        {"ABC", 10, "XY{Esc}", "", kEsc, 0},
        {"  ABC", 10, "{Enter}", "ABC", kEnter, 0},                   // leading blanks dropped
        {"ABCDEFGHIJKL", 5, "{Enter}", "ABCDEFGHIJKL", kEnter, 0},    // longer than the field: never cut
        {"ABCDEFGHIJKL", 5, "{C-Right}M{Enter}", "ABCDEFGHIJKLM", kEnter, 0},
        {"ABCDEFGHIJKL", 5, "X{Enter}", "X", kEnter, 0},
        {"ABCDEFGHIJKL", 5, "{Ins}{Right}Z{Enter}", "AZBCDEFGHIJKL", kEnter, 0},
        {"ABCDEFGHIJKL", 5, "{C-Right}{BS}{BS}{Enter}", "ABCDEFGHIJ", kEnter, 0},
        {"ABC", 10, "{Home}", "ABC", By(key::Home), 0},
        {"ABC", 10, "{End}", "ABC", By(key::End), 0},
        {"ABC", 10, "{Up}", "ABC", By(key::Up), 0},
        {"ABC", 10, "{Down}", "ABC", By(key::Down), 0},
        {"ABC", 10, "{PgUp}", "ABC", By(key::PgUp), 0},
        {"ABC", 10, "{PgDn}", "ABC", By(key::PgDn), 0},
        {"ABC", 10, "{Right}Q{F10}", "AQC", By(key::F10), 0},        // the edited text comes back too
        {"ABCDE", 5, "{Ins}{Right}X{Enter}", "AXBCD", kEnter, 0},     // insert into a full field drops the last
        {"ABC", 10, "{Tab}{Enter}", "", kEnter, 1},                   // overwrite: Tab beeps (the value was already replaced)
        {"ABC", 10, "{Right}{Tab}{Enter}", "ABC", kEnter, 1},
        {"ABC", 10, "{Ins}{Right}{Tab}{Enter}", "A\tBC", kEnter, 0},  // insert: Tab is a character
        {"ABC", 10, "{Right}{Del}{Enter}", "AC", kEnter, 0},
        {"ABC", 10, "{C-Right}{BS}{BS}{Enter}", "A", kEnter, 0},
        {"ABC", 10, "{BS}{Enter}", "ABC", kEnter, 1},                 // backspace at 0 beeps, keeps the value
        {"ABC", 10, "{Left}{Enter}", "ABC", kEnter, 1},               // left of 0 beeps
        {"ABC", 10, "{C-Left}{Enter}", "ABC", kEnter, 1},
        {"", 10, "{C-Right}{Enter}", "", kEnter, 1},
        {"ABC", 3, "{C-Right}D{Enter}", "ABC", kEnter, 1},            // typing past the end only beeps
        {"ABC", 3, "{Right}{Right}{Right}{Right}{Enter}", "ABC", kEnter, 1},
        {"", 10, "ab{Right}{Right}c{Enter}", "ab  c", kEnter, 0},     // gaps inside become blanks
        {"", 10, "ab  {Enter}", "ab  ", kEnter, 0},                   // trailing blanks typed stay
        // Symbols typed as text are characters, never the control key of their code.
        {"ABC", 10, "\u00a7\u00b6{Enter}", "\x15\x14", kEnter, 0},      // § ¶
        {"ABC", 10, "{Right}\u2190\u25d8{Enter}", "A\x1b\x08", kEnter, 0},  // ← ◘: not Esc, not Backspace
        {"", 10, "a\u266a{Enter}", "a\x0d", kEnter, 0},                   // ♪: not Enter
        {"", 10, "{Right}{Right} {Enter}", "", kEnter, 0},            // only blanks: nothing left
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(std::string(c.initial) + " / " + c.keys);
        Edit(c.initial, c.width, c.keys);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(Bells(), c.bells);
    }
}

TEST_F(EditFieldTest, EveryEditStartsInOverwriteMode) {
    Edit("ABC", 10, "{Ins}{Right}X{Enter}");
    EXPECT_EQ(value, "AXBC");
    Edit("ABC", 10, "X{Enter}");  // overwriting: the first key replaces the value
    EXPECT_EQ(value, "X");
}

TEST_F(EditFieldTest, CapitalsUpperCaseTypingForThatCallOnly) {
    Start("ab{Ins}c{Enter}");
    OpenWindow(*p, 5, 10, 3, 40, kWin, kWin, 1);
    value = "";
    EXPECT_EQ(EditField(*p, 1, 3, value, 10, kEdit, kDone, Letters::Capitals), kEnter);
    EXPECT_EQ(value, "ABC");
    Edit("", 10, "ab{Enter}");  // the next edit takes letters as typed
    EXPECT_EQ(value, "ab");
}

TEST_F(EditFieldTest, CellsCursorAndAttributes) {
    Start("");
    OpenWindow(*p, 5, 10, 3, 40, kWin, kWin, 1);
    LineEditor editor(1, 3, "AB", 4, kEdit, kDone);
    EXPECT_EQ(testing::DriveWidget(*p, editor, "{Right}{Ins}"), std::nullopt);
    // While editing: field at row 6, column 13, pads shown as character 255, in the edit colour.
    EXPECT_EQ(TextAt(*p, 6, 13, 4), "AB\xFF\xFF");
    for (int c = 13; c < 17; ++c) EXPECT_EQ(AttrAt(6, c), kEdit);
    EXPECT_EQ(AttrAt(6, 17), kWin);
    const auto& f = p->screen.frame;
    EXPECT_TRUE(f.cursorVisible);
    EXPECT_EQ(f.cursorRow, 6);
    EXPECT_EQ(f.cursorCol, 14);
    EXPECT_EQ(f.cursorStart, 4);  // insert-mode shape after Ins
    EXPECT_EQ(f.cursorEnd, 7);
    EXPECT_TRUE(editor.insertMode());
    EXPECT_EQ(testing::AnswerKeys(*p, editor, "{Enter}"), kEnter);
    editor.Finish(*p);
    EXPECT_FALSE(editor.insertMode());
    EXPECT_EQ(editor.value(), "AB");

    Start("{Enter}");
    OpenWindow(*p, 5, 10, 3, 40, kWin, kWin, 1);
    SetTextAttr(*p, 0x42);
    value = "AB";
    EditField(*p, 1, 3, value, 4, kEdit, kDone);
    EXPECT_EQ(TextAt(*p, 6, 13, 4), "AB\xFF\xFF");
    for (int c = 13; c < 17; ++c) EXPECT_EQ(AttrAt(6, c), kDone);
    EXPECT_FALSE(p->screen.frame.cursorVisible);
    EXPECT_EQ(p->screen.outputAttr, kWin);  // the attribute found under the field
    EXPECT_EQ(p->screen.frame.cursorCol, 13);
}

// A value longer than the field scrolls in it: the part around the cursor
// shows, with a mark beside each end beyond which more text lies; the marks
// go when the edit ends.
TEST_F(EditFieldTest, ALongValueScrollsWithMarks) {
    Start("{Right}{Right}{Right}{Right}{Right}{C-Right}{C-Left}{Enter}");
    OpenWindow(*p, 5, 10, 3, 40, kWin, kWin, 1);
    std::vector<std::string> shown;  // columns 12 to 18: the mark cells and the field
    std::vector<int> cursor;
    console->OnWait([&](const platform::Frame& f) {
        std::string cells;
        for (int c = 12; c <= 18; ++c) cells += static_cast<char>(f.at(6, c).ch);
        shown.push_back(cells);
        cursor.push_back(f.cursorCol);
    });
    value = "ABCDEFGHIJKL";
    EXPECT_EQ(EditField(*p, 1, 3, value, 5, kEdit, kDone), kEnter);
    EXPECT_EQ(value, "ABCDEFGHIJKL");
    const std::vector<std::string> want = {
        " ABCDE\x10",  // at the start: more to the right
        " ABCDE\x10", " ABCDE\x10", " ABCDE\x10", " ABCDE\x10",
        "\x11" "BCDEF\x10",  // the cursor past the field's end: it scrolls by one
        "\x11IJKL\xFF ",  // at the end of the text
        " ABCDE\x10",  // back at the start
    };
    EXPECT_EQ(shown, want);
    EXPECT_EQ(cursor, (std::vector<int>{13, 14, 15, 16, 17, 17, 17, 13}));
    EXPECT_EQ(TextAt(*p, 6, 12, 7), " ABCDE ");  // edited: the marks are gone
    EXPECT_EQ(AttrAt(6, 18), kWin);
}

TEST_F(EditFieldTest, OverwriteCursorShape) {
    Start("");
    OpenWindow(*p, 5, 10, 3, 40, kWin, kWin, 1);
    SetCursorShape(*p, CursorShape::Block);
    LineEditor editor(1, 3, "", 4, kEdit, kDone);
    EXPECT_EQ(testing::DriveWidget(*p, editor, ""), std::nullopt);
    EXPECT_EQ(p->screen.frame.cursorStart, 6);
    EXPECT_EQ(p->screen.frame.cursorEnd, 7);
}

}  // namespace
}  // namespace vora
