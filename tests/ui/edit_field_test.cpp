#include "ui/edit_field.h"

#include "headless_fixture.h"
#include "support/widget_keys.h"

namespace vora {
namespace {

constexpr uint8_t EditAttr = 0x70, DoneAttr = 0x1E, WinAttr = 0x17;

struct EditFieldTest : testing::Headless {
    std::string Value;
    EditResult End;
    // Edits `initial` in a width-`width` field at (1, 3) of a window at (5, 10).
    void Edit(const std::string& initial, int width, const std::string& script) {
        Start(script);
        OpenWindow(*P, 5, 10, 3, 40, WinAttr, WinAttr, 1);
        Value = initial;
        End = EditField(*P, 1, 3, Value, width, EditAttr, DoneAttr);
    }
};

const EditResult Enter = EditResult::Accepted(), Esc = EditResult::Cancelled();
EditResult By(uint8_t scanCode) { return EditResult::EndedBy(scanCode); }

struct EditCase {
    const char* Initial;
    int Width;
    const char* Keys;
    const char* Value;
    EditResult End;
    int Bells;
};

TEST_F(EditFieldTest, KeyScripts) {
    const EditCase cases[] = {
        {"ABC", 10, "X{Enter}", "X", Enter, 0},                      // the first key replaces the value
        {"ABC", 10, "{Right}X{Enter}", "AXC", Enter, 0},             // moving first keeps it
        {"ABC", 10, "{C-Right}D{Enter}", "ABCD", Enter, 0},
        {"", 10, "{Right}{Right}{Right}{Right}{Right}{Right}Z{Enter}", "Z", Enter, 0},
        {"ABC", 10, "XY{Esc}", "", Esc, 0},
        {"  ABC", 10, "{Enter}", "ABC", Enter, 0},                   // leading blanks dropped
        {"ABCDEFGHIJKL", 5, "{Enter}", "ABCDEFGHIJKL", Enter, 0},    // longer than the field: never cut
        {"ABCDEFGHIJKL", 5, "{C-Right}M{Enter}", "ABCDEFGHIJKLM", Enter, 0},
        {"ABCDEFGHIJKL", 5, "X{Enter}", "X", Enter, 0},
        {"ABCDEFGHIJKL", 5, "{Ins}{Right}Z{Enter}", "AZBCDEFGHIJKL", Enter, 0},
        {"ABCDEFGHIJKL", 5, "{C-Right}{BS}{BS}{Enter}", "ABCDEFGHIJ", Enter, 0},
        {"ABC", 10, "{Home}", "ABC", By(key::Home), 0},
        {"ABC", 10, "{End}", "ABC", By(key::End), 0},
        {"ABC", 10, "{Up}", "ABC", By(key::Up), 0},
        {"ABC", 10, "{Down}", "ABC", By(key::Down), 0},
        {"ABC", 10, "{PgUp}", "ABC", By(key::PgUp), 0},
        {"ABC", 10, "{PgDn}", "ABC", By(key::PgDn), 0},
        {"ABC", 10, "{Right}Q{F10}", "AQC", By(key::F10), 0},        // the edited text comes back too
        {"ABCDE", 5, "{Ins}{Right}X{Enter}", "AXBCD", Enter, 0},     // insert into a full field drops the last
        {"ABC", 10, "{Tab}{Enter}", "", Enter, 1},                   // overwrite: Tab beeps (the value was already replaced)
        {"ABC", 10, "{Right}{Tab}{Enter}", "ABC", Enter, 1},
        {"ABC", 10, "{Ins}{Right}{Tab}{Enter}", "A\tBC", Enter, 0},  // insert: Tab is a character
        {"ABC", 10, "{Right}{Del}{Enter}", "AC", Enter, 0},
        {"ABC", 10, "{C-Right}{BS}{BS}{Enter}", "A", Enter, 0},
        {"ABC", 10, "{BS}{Enter}", "ABC", Enter, 1},                 // backspace at 0 beeps, keeps the value
        {"ABC", 10, "{Left}{Enter}", "ABC", Enter, 1},               // left of 0 beeps
        {"ABC", 10, "{C-Left}{Enter}", "ABC", Enter, 1},
        {"", 10, "{C-Right}{Enter}", "", Enter, 1},
        {"ABC", 3, "{C-Right}D{Enter}", "ABC", Enter, 1},            // typing past the end only beeps
        {"ABC", 3, "{Right}{Right}{Right}{Right}{Enter}", "ABC", Enter, 1},
        {"", 10, "ab{Right}{Right}c{Enter}", "ab  c", Enter, 0},     // gaps inside become blanks
        {"", 10, "ab  {Enter}", "ab  ", Enter, 0},                   // trailing blanks typed stay
        // Symbols typed as text are characters, never the control key of their code.
        {"ABC", 10, "\u00a7\u00b6{Enter}", "\x15\x14", Enter, 0},      // § ¶
        {"ABC", 10, "{Right}\u2190\u25d8{Enter}", "A\x1b\x08", Enter, 0},  // ← ◘: not Esc, not Backspace
        {"", 10, "a\u266a{Enter}", "a\x0d", Enter, 0},                   // ♪: not Enter
        {"", 10, "{Right}{Right} {Enter}", "", Enter, 0},            // only blanks: nothing left
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(std::string(c.Initial) + " / " + c.Keys);
        Edit(c.Initial, c.Width, c.Keys);
        EXPECT_EQ(Value, c.Value);
        EXPECT_EQ(End, c.End);
        EXPECT_EQ(Bells(), c.Bells);
    }
}

TEST_F(EditFieldTest, EveryEditStartsInOverwriteMode) {
    Edit("ABC", 10, "{Ins}{Right}X{Enter}");
    EXPECT_EQ(Value, "AXBC");
    Edit("ABC", 10, "X{Enter}");  // overwriting: the first key replaces the value
    EXPECT_EQ(Value, "X");
}

TEST_F(EditFieldTest, CapitalsUpperCaseTypingForThatCallOnly) {
    Start("ab{Ins}c{Enter}");
    OpenWindow(*P, 5, 10, 3, 40, WinAttr, WinAttr, 1);
    Value = "";
    EXPECT_EQ(EditField(*P, 1, 3, Value, 10, EditAttr, DoneAttr, Letters::Capitals), Enter);
    EXPECT_EQ(Value, "ABC");
    Edit("", 10, "ab{Enter}");  // the next edit takes letters as typed
    EXPECT_EQ(Value, "ab");
}

TEST_F(EditFieldTest, CellsCursorAndAttributes) {
    Start("");
    OpenWindow(*P, 5, 10, 3, 40, WinAttr, WinAttr, 1);
    LineEditor editor(1, 3, "AB", 4, EditAttr, DoneAttr);
    EXPECT_EQ(testing::DriveWidget(*P, editor, "{Right}{Ins}"), std::nullopt);
    // While editing: field at row 6, column 13, pads shown as character 255, in the edit colour.
    EXPECT_EQ(TextAt(*P, 6, 13, 4), "AB\xFF\xFF");
    for (int c = 13; c < 17; ++c) EXPECT_EQ(AttrAt(6, c), EditAttr);
    EXPECT_EQ(AttrAt(6, 17), WinAttr);
    const auto& f = P->Screen.Frame;
    EXPECT_TRUE(f.CursorVisible);
    EXPECT_EQ(f.CursorRow, 6);
    EXPECT_EQ(f.CursorCol, 14);
    EXPECT_EQ(f.CursorStart, 4);  // insert-mode shape after Ins
    EXPECT_EQ(f.CursorEnd, 7);
    EXPECT_TRUE(editor.insertMode());
    EXPECT_EQ(testing::AnswerKeys(*P, editor, "{Enter}"), Enter);
    editor.Finish(*P);
    EXPECT_FALSE(editor.insertMode());
    EXPECT_EQ(editor.value(), "AB");

    Start("{Enter}");
    OpenWindow(*P, 5, 10, 3, 40, WinAttr, WinAttr, 1);
    SetTextAttr(*P, 0x42);
    Value = "AB";
    EditField(*P, 1, 3, Value, 4, EditAttr, DoneAttr);
    EXPECT_EQ(TextAt(*P, 6, 13, 4), "AB\xFF\xFF");
    for (int c = 13; c < 17; ++c) EXPECT_EQ(AttrAt(6, c), DoneAttr);
    EXPECT_FALSE(P->Screen.Frame.CursorVisible);
    EXPECT_EQ(P->Screen.OutputAttr, WinAttr);  // the attribute found under the field
    EXPECT_EQ(P->Screen.Frame.CursorCol, 13);
}

// A value longer than the field scrolls in it: the part around the cursor
// shows, with a mark beside each end beyond which more text lies; the marks
// go when the edit ends.
TEST_F(EditFieldTest, ALongValueScrollsWithMarks) {
    Start("{Right}{Right}{Right}{Right}{Right}{C-Right}{C-Left}{Enter}");
    OpenWindow(*P, 5, 10, 3, 40, WinAttr, WinAttr, 1);
    std::vector<std::string> shown;  // columns 12 to 18: the mark cells and the field
    std::vector<int> cursor;
    Console->OnWait([&](const platform::Frame& f) {
        std::string cells;
        for (int c = 12; c <= 18; ++c) cells += static_cast<char>(f.at(6, c).Ch);
        shown.push_back(cells);
        cursor.push_back(f.CursorCol);
    });
    Value = "ABCDEFGHIJKL";
    EXPECT_EQ(EditField(*P, 1, 3, Value, 5, EditAttr, DoneAttr), Enter);
    EXPECT_EQ(Value, "ABCDEFGHIJKL");
    const std::vector<std::string> want = {
        " ABCDE\x10",  // at the start: more to the right
        " ABCDE\x10", " ABCDE\x10", " ABCDE\x10", " ABCDE\x10",
        "\x11" "BCDEF\x10",  // the cursor past the field's end: it scrolls by one
        "\x11IJKL\xFF ",  // at the end of the text
        " ABCDE\x10",  // back at the start
    };
    EXPECT_EQ(shown, want);
    EXPECT_EQ(cursor, (std::vector<int>{13, 14, 15, 16, 17, 17, 17, 13}));
    EXPECT_EQ(TextAt(*P, 6, 12, 7), " ABCDE ");  // edited: the marks are gone
    EXPECT_EQ(AttrAt(6, 18), WinAttr);
}

TEST_F(EditFieldTest, OverwriteCursorShape) {
    Start("");
    OpenWindow(*P, 5, 10, 3, 40, WinAttr, WinAttr, 1);
    SetCursorShape(*P, CursorShape::Block);
    LineEditor editor(1, 3, "", 4, EditAttr, DoneAttr);
    EXPECT_EQ(testing::DriveWidget(*P, editor, ""), std::nullopt);
    EXPECT_EQ(P->Screen.Frame.CursorStart, 6);
    EXPECT_EQ(P->Screen.Frame.CursorEnd, 7);
}

}  // namespace
}  // namespace vora
