/*
 * Feeds GetKey from a key script on a headless console, with a clock set to a chosen time, and
 * checks the pairs it returns and what the screen shows meanwhile. A pair holds a character and an
 * extended key code, with zero in the half that is not used. Each test calls Start before anything
 * else, and may call it again for a fresh program and screen. What is visible only while a key is
 * awaited is read in an OnWait callback, because it may be gone once GetKey returns.
 */
#include <gtest/gtest.h>

#include "platform/headless_console.h"
#include "program/program.h"

namespace vora {
namespace {

struct GetKeyTest : ::testing::Test {
    std::unique_ptr<platform::HeadlessConsole> Console;
    std::unique_ptr<Program> P;
    void Start(const std::string& script, const char* now = "1991-03-14T12:00:00") {
        std::vector<platform::ScriptStep> steps;
        platform::ScriptError err;
        ASSERT_TRUE(platform::ParseKeyScript(script, steps, err));
        Console = std::make_unique<platform::HeadlessConsole>(steps, nullptr, nullptr, false);
        P = std::make_unique<Program>(*Console, platform::Clock(true, now));
        // The clock lives inside the program, so it can be handed to the console only once the
        // program exists. Wait steps in the script then move the time that the program reads.
        Console->SetClock(&P->Clock);
        InitWindowing(*P);
    }
};

TEST_F(GetKeyTest, CharactersAndExtendedKeys) {
    Start("a{F1}");
    EXPECT_EQ(GetKey(*P), (KeyPair{97, 0}));
    EXPECT_EQ(GetKey(*P), (KeyPair{0, key::F1}));
    EXPECT_THROW(GetKey(*P), platform::ScriptEnded);
}

TEST_F(GetKeyTest, MouseMovementAndButtons) {
    // Mouse cells are 1-based in scripts; the reference point is row 11, column 41.
    Start("{Mouse 13 41 0}{Mouse 12 41 0}x{Mouse 11 41 3}{Mouse 11 43 0}{Mouse 9 41 1}");
    EXPECT_EQ(GetKey(*P), (KeyPair{0, key::Down}));  // two rows down
    // Row 12 is one off the reference row 11, too little to count, so the same call goes on and
    // returns the x.
    EXPECT_EQ(GetKey(*P), (KeyPair{'x', 0}));        // one row does nothing
    EXPECT_EQ(GetKey(*P), (KeyPair{0, key::F10}));   // both buttons
    EXPECT_EQ(GetKey(*P), (KeyPair{0, key::Right}));
    // Row 9 is two above the reference row and gives Up in the extended half, while the button
    // fills the character half with Enter.
    EXPECT_EQ(GetKey(*P), (KeyPair{key::Enter, key::Up}));  // button and movement together
}

TEST_F(GetKeyTest, CtrlGWithoutMouseLeavesItOff) {
    Start("{C-G}");
    EXPECT_FALSE(P->Keys.MouseOn);
    // With the mouse off, Ctrl-G arrives as the plain character 7.
    EXPECT_EQ(GetKey(*P), (KeyPair{7, 0}));
    EXPECT_FALSE(P->Keys.MouseOn);
}

TEST_F(GetKeyTest, PendingKeyIsReturnedWithoutReading) {
    // The script is empty, so reading the console would throw. The flag is cleared on return, so
    // the pending key is handed out once.
    Start("");
    P->Keys.PendingKey = true;
    P->Keys.Pending = {0, key::F2};
    EXPECT_EQ(GetKey(*P), (KeyPair{0, key::F2}));
    EXPECT_FALSE(P->Keys.PendingKey);
}

TEST_F(GetKeyTest, ClockAppearsAfterASecondOfWaiting) {
    Start("a{Wait 1}b");
    SetTextAttr(*P, 0x70);  // the data colours of the data entry screen
    GetKey(*P);
    // The first key came without a wait, so the clock's 22 columns are still blank.
    EXPECT_EQ(TextAt(*P, 25, 30, 22), std::string(22, ' '));
    GetKey(*P);
    EXPECT_EQ(TextAt(*P, 25, 30, 22), " 12:00 PM  03-14-1991 ");
    EXPECT_EQ(CellAt(*P, 25, 30).Attr, P->Settings.TextAttr);  // not the output colour
    // Guards the line above: if both colours were the same, it would prove nothing.
    EXPECT_NE(P->Settings.TextAttr, 0x70);
}

TEST_F(GetKeyTest, ClockGoesOnPastMidnight) {
    // One second after 23:59:30 it is still 11:59 PM; 60 more give 00:00:31, so the date has to
    // move on with the hour.
    Start("{Wait 1}a{Wait 60}b", "1991-03-14T23:59:30");
    GetKey(*P);
    EXPECT_EQ(TextAt(*P, 25, 30, 22), " 11:59 PM  03-14-1991 ");
    GetKey(*P);
    EXPECT_EQ(TextAt(*P, 25, 30, 22), " 12:00 AM  03-15-1991 ");
}

TEST_F(GetKeyTest, StatusNoteShowsUntilTheNextKeyAndTakesNone) {
    Start("ab");
    // A full row of dashes in its own colour shows whatever the note covers or fails to put back.
    PutText(*P, 24, 1, std::string(80, '-'), 0x17);
    StatusNoteForNextKey(*P, "No match");
    // Seen while the key is awaited.
    std::string seen;
    Console->OnWait([&](const platform::Frame&) {
        // Keeps the first wait only, as the second GetKey waits too. Nine columns are read for a
        // note of eight, so the dash after it proves that nothing beyond the note is covered.
        if (seen.empty()) seen = TextAt(*P, 24, StatusNoteColumn, 9);
    });
    EXPECT_EQ(GetKey(*P), (KeyPair{'a', 0}));  // the key is the one typed
    EXPECT_EQ(seen, "No match-");
    EXPECT_EQ(TextAt(*P, 24, 1, 80), std::string(80, '-'));  // the row is as it was
    EXPECT_EQ(CellAt(*P, 24, StatusNoteColumn).Attr, 0x17);
    EXPECT_EQ(GetKey(*P), (KeyPair{'b', 0}));

    // A key played by a macro or handed on drops the note unseen.
    for (bool played : {true, false}) {
        Start("a");
        StatusNoteForNextKey(*P, "No match");
        if (played) {
            P->Macros.Playing = true;
            // Gives F2 once and then nothing, so the next GetKey falls through to the script.
            P->Keys.Macros.TakeKey = [&q = *P]() -> std::optional<KeyPair> {
                if (!q.Macros.Playing) return std::nullopt;
                q.Macros.Playing = false;
                return KeyPair{0, key::F2};
            };
        } else {
            P->Keys.PendingKey = true;
            P->Keys.Pending = {0, key::F2};
        }
        EXPECT_EQ(GetKey(*P), (KeyPair{0, key::F2}));
        // Set only now because the F2 came without a wait. The first wait is for the a, and by
        // then the note must be gone from the blank row.
        Console->OnWait([&](const platform::Frame&) {
            EXPECT_EQ(TextAt(*P, 24, StatusNoteColumn, 8), std::string(8, ' ')) << played;
        });
        EXPECT_EQ(GetKey(*P), (KeyPair{'a', 0}));
    }
}

TEST_F(GetKeyTest, NoteLinesBreakAfterCommasAndAtBlanksNothingLost) {
    const std::string longPiece = "word " + std::string(70, 'x') + " tail";  // 80 characters, no comma
    const std::string unbroken(90, 'y');                                  // no blank either
    // A line holds at most 76 characters. The 80 of longPiece break at the last blank that fits,
    // after 75, and that blank is dropped; with no blank the text is cut, 90 into 76 and 14. A
    // note that fits stays whole despite its comma.
    const struct {
        std::string Note;
        std::vector<std::string> Lines;
    } cases[] = {
        {"short, and short", {"short, and short"}},
        {longPiece, {"word " + std::string(70, 'x'), "tail"}},
        {"first, " + longPiece, {"first,", "word " + std::string(70, 'x'), "tail"}},
        {unbroken, {std::string(76, 'y'), std::string(14, 'y')}},
    };
    for (const auto& c : cases) {
        Start("a");
        NoteForNextKey(*P, c.Note);
        std::vector<std::string> shown;
        Console->OnWait([&](const platform::Frame&) {
            if (!shown.empty()) return;
            // The last text line stands on row 20 whatever the count: one line gives 22 - 3 + 1 =
            // 20, three start at 22 - 5 + 1 = 18.
            const int top = 22 - (static_cast<int>(c.Lines.size()) + 2) + 1;
            for (int i = 0; i < static_cast<int>(c.Lines.size()); ++i) {
                std::string row = TextAt(*P, top + i, 1, 80);
                // The outermost characters that are not blank are the frame's sides, so the text
                // lies strictly between them; the blanks that fill the box are trimmed after.
                const size_t from = row.find_first_not_of(' ') + 1;  // inside the frame
                const size_t to = row.find_last_not_of(' ');
                row = row.substr(from, to - from);
                row.erase(row.find_last_not_of(' ') + 1);
                shown.push_back(row);
            }
        });
        EXPECT_EQ(GetKey(*P), (KeyPair{'a', 0}));
        EXPECT_EQ(shown, c.Lines) << c.Note;
    }
}

}  // namespace
}  // namespace vora
