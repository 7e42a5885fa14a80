/*
 * Drives the data entry menu, its command table and the command key help with scripted keys, and
 * checks the codes they return and the text they draw. Start loads the script, then DataEntryMenu
 * or CommandKeyHelp runs until its keys lead out of it, so a script must hold enough Esc or Enter
 * keys to leave. Where the screen matters in mid-run, an AtWait placed before the call checks it
 * at the wait with the given number, counted from 1 and so one more than the keys already taken.
 * The table and grid tests need no running program.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "datafile/datafile_fixture.h"
#include "entry/command_help.h"
#include "entry/entry_commands.h"
#include "entry/entry_menu.h"
#include "program/control.h"
#include "record_view/record_screen.h"
#include "support/at_wait.h"
#include "ui/headless_fixture.h"

namespace vora {
namespace {

struct EntryMenuTest : testing::Headless {
    // Searches row by row, so a text that runs over the end of a row is not found.
    bool Shows(const std::string& text) const {
        for (int r = 1; r <= 25; ++r)
            if (TextAt(*P, r, 1, 80).find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(EntryMenuTest, PullDownsReturnTheirCodes) {
    // The menu runs nothing for these items; it returns the code of the command key that does the
    // same, such as 90 for Shift-F7, and 0 when the user leaves without a choice.
    struct Case {
        const char* Script;
        int Code;
    } cases[] = {
        {"{Enter}{Enter}", 63},                 // Records: "Add new  F5"
        {"{Down}{Down}{Enter}", 59},
        {"r{End}{Enter}", 90},                  // "Transfer F7" is Shift-F7
        {"c{Enter}", 60},
        {"c{Down}{Enter}", 105},
        {"q{Down}{Down}{Down}{Enter}", 62},     // "Find first/next   F4"
        {"q{End}{Up}{Up}{Up}{Enter}", 107},
        {"m{Enter}", 66},
        {"m{Down}{Down}{Enter}", 113},
        {"m{Down}{Down}{Down}{Enter}", 112},
        {"m{Up}{Up}{Up}{Enter}", 108},
        {"{Enter}{Right}{Right}{Enter}", 60},   // walking across the pull-downs
        {"{Enter}{Left}{Enter}", 66},           // from the first to the last
        {"{Enter}{Esc}{End}{Down}{Enter}", 66},  // Esc in a pull-down returns to the bar
        {"{Esc}", 0},                           // Esc on the bar: no command
        {"{Enter}{Esc}{Esc}", 0},
        {"f{Esc}{Esc}", 0},                     // "Formfill": nothing picked, back to the bar
    };
    for (const Case& c : cases) {
        Start(c.Script);
        PutText(*P, 1, 1, "RECORD SCREEN", 0x1E);
        EXPECT_EQ(DataEntryMenu(*P), c.Code) << c.Script;
        // Depth 0 means that the bar and the pull-downs have all been closed again, however the
        // menu was left.
        EXPECT_EQ(P->Screen.Depth, 0) << c.Script;
        EXPECT_EQ(TextAt(*P, 1, 1, 13), "RECORD SCREEN") << c.Script;  // the screen comes back
    }
}

TEST_F(EntryMenuTest, BarAndPullDownLayout) {
    Start("{Enter}{Esc}{Esc}");
    // Wait 1 is on the bar; Enter opens the first pull-down, so wait 2 sees both. The 50 columns
    // read from column 6 end at column 55, one letter short of the end of "Formfill".
    testing::AtWait pullDown(*Console, 2, [&] {
        EXPECT_EQ(TextAt(*P, 2, 6, 50), "Records     Query/Report     Calculate     Formfil");
        // Row 3, column 2.
        EXPECT_EQ(TextAt(*P, 3, 2, 15), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
        EXPECT_EQ(TextAt(*P, 4, 4, 11), "Add new  F5");
        EXPECT_EQ(TextAt(*P, 11, 4, 11), "Transfer F7");
    });
    EXPECT_EQ(DataEntryMenu(*P), 0);
}

TEST_F(EntryMenuTest, FindNextContinuesAPendingReplace) {
    Start("q{Down}{Down}{Down}{Enter}");
    // Set after Start, which prepares the program P points to. The same keys return 62 in the
    // table above, so the 86 comes from the pending replace alone.
    P->Search.ReplaceState = ReplaceMode::Pending;
    EXPECT_EQ(DataEntryMenu(*P), 86);
}

TEST_F(EntryMenuTest, AutocalcTogglesInPlace) {
    Start("c{Down}{Down}{Enter}{Esc}{Esc}");
    {
        // Four keys (c, Down, Down, Enter) come before the fifth wait, so this sees the menu just
        // after the toggle, still open.
        testing::AtWait shown(*Console, 5, [&] {
            EXPECT_TRUE(P->Calc.Autocalc);
            EXPECT_TRUE(Shows("Autocalc  ON"));
            EXPECT_EQ(CellAt(*P, 6, 32).Attr, P->Settings.HighlightAttr);  // still on the item
        });
        EXPECT_EQ(DataEntryMenu(*P), 0);
    }
    EXPECT_TRUE(P->Calc.Autocalc);
    // The second Enter works only if the selection has stayed on the item: off, on, off again.
    Start("c{Down}{Down}{Enter}{Enter}{Esc}{Esc}");
    EXPECT_EQ(DataEntryMenu(*P), 0);
    EXPECT_FALSE(P->Calc.Autocalc);
}

TEST_F(EntryMenuTest, RecordMacroOnlyReminds) {
    Start("m{Down}{Down}{Down}{Down}{Enter}{Enter}");
    // Six keys lead to the reminder, so it is up at the seventh wait; the last Enter answers it
    // and the menu then returns.
    testing::AtWait reminder(*Console, 7, [&] { EXPECT_TRUE(Shows("Press CTRL F9 to start macro recording.")); });
    EXPECT_EQ(DataEntryMenu(*P), 102);
}

TEST_F(EntryMenuTest, MiscSettingsStayInTheMenu) {
    Start("m{End}{Enter}dd-mm-yy{Enter}{Esc}{Esc}");
    P->Settings.DateForm = "";
    EXPECT_EQ(DataEntryMenu(*P), 0);
    // Typed in small letters, stored in capitals.
    EXPECT_EQ(P->Settings.DateForm, "DD-MM-YY");
    // A form the dates cannot be read back in is refused with a note that
    // needs no key: the next Esc closes the pull-down as before.
    Start("m{End}{Enter}dd.mm.yyyy{Enter}{Esc}{Esc}");
    {
        // Three keys open the prompt, ten type the form and Enter is the fourteenth, so the
        // fifteenth wait is the first one after the refusal.
        testing::AtWait refused(*Console, 15, [&] {
            EXPECT_EQ(P->Settings.DateForm, "MM/DD/YYYY");
            EXPECT_TRUE(Shows("Date format DD.MM.YYYY refused")) << TextAt(*P, 20, 1, 80);
        });
        EXPECT_EQ(DataEntryMenu(*P), 0);
    }
    EXPECT_EQ(P->Settings.DateForm, "MM/DD/YYYY");
    // The three Esc leave the prompt, the pull-down and the bar in turn.
    Start("m{End}{Enter}{Esc}{Esc}{Esc}");
    P->Settings.DateForm = "MM/DD/YYYY";
    EXPECT_EQ(DataEntryMenu(*P), 0);
    EXPECT_EQ(P->Settings.DateForm, "MM/DD/YYYY");  // Esc at the prompt keeps it
}

// One table gives each command key its command, its help name and its menu
// item: every function key in it is named, once, and so is every item.
TEST(EntryCommandTable, EveryFunctionKeyHasOneNameAndEachMenuItemOneKey) {
    std::set<int> codes;
    std::set<std::string> names, items;
    int named = 0;
    for (const EntryCommand& c : EntryCommands()) {
        // insert().second is false when the value is already in the set, which is how a duplicate
        // shows up here and for the names and items below.
        EXPECT_TRUE(codes.insert(c.Code).second) << "twice: " << int(c.Code);
        const bool functionKey = (c.Code >= key::F1 && c.Code <= key::F10) ||
                                 (c.Code >= key::ShiftF1 && c.Code <= key::AltF10);
        // The name is empty exactly when the code is no function key, so an entry for another kind
        // of key must leave it empty.
        EXPECT_EQ(std::string(c.Name).empty(), !functionKey) << int(c.Code);
        if (functionKey) {
            ++named;
            EXPECT_TRUE(names.insert(c.Name).second) << c.Name;
            EXPECT_TRUE(c.Run != nullptr || c.Code == key::CtrlF9) << c.Name;  // Ctrl-F9 acts inside GetKey
        }
        // Many keys may have no menu item; empty texts are skipped, or the second one would count
        // as a duplicate.
        if (*c.MenuItem) {
            EXPECT_TRUE(items.insert(c.MenuItem).second) << c.MenuItem;
        }
    }
    EXPECT_EQ(named, 37);  // the help grid's 40 keys but Ctrl-F3, Ctrl-F4 and Shift-F9
    EXPECT_STREQ(FindEntryCommand(key::F7)->Name, "Transfer Select");
    EXPECT_STREQ(FindEntryCommand(key::ShiftF7)->Name, "Transfer Record");
    EXPECT_STREQ(FindEntryCommand(key::ShiftF7)->MenuItem, "Transfer F7");
    EXPECT_EQ(FindEntryCommand(key::CtrlF3), nullptr);
}

TEST(CommandHelp, GridLines) {
    const std::vector<std::string> lines = CommandHelpLines();
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[0], "      D A T A    E N T R Y   S C R E E N   C O M M A N D   K E Y S");
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 72u) << i;
    EXPECT_EQ(lines[1].substr(0, 6), "\xDA\xC4\xC4\xC4\xC2\xC4");
    EXPECT_EQ(lines[1].substr(23, 5), "Shift");  // over the second text column
    EXPECT_EQ(lines[1].substr(43, 3), "Alt");
    EXPECT_EQ(lines[1].substr(58, 4), "Ctrl");
    // The literals are split because a hex escape takes in all hex digits that follow: "\xB3F1"
    // would be read as one character. The text columns start at offsets 5, 23, 43 and 58 and are
    // 17, 19, 14 and 13 wide, which with the borders makes 72.
    EXPECT_EQ(lines[2], "\xB3" "F1 \xB3" "Save record      \xB3" "Restore old record \xB3" "Show commands "
                        "\xB3" "Copy record  \xB3");
    EXPECT_EQ(lines[4].substr(58, 13), std::string(13, ' '));  // F3 has no Ctrl text
    EXPECT_EQ(lines[12].substr(23, 19), std::string(19, ' '));  // F9 has no Shift text
    EXPECT_EQ(lines[6][0], '\xC3');                             // separator after F4
    EXPECT_EQ(lines[15], "\xB3" "ESC\xB3(Exit datafile)   CTRL D - Insert date   CTRL Y - Clear field     \xB3");
    // 5 characters of border and key column, 31 of text, 35 blanks and the closing border make up
    // the 72.
    EXPECT_EQ(lines[17], "\xB3   \xB3" "CTRL U - Undo     CTRL R - Redo" + std::string(35, ' ') + "\xB3");
    EXPECT_NE(lines[18].find("Choose function or ESC"), std::string::npos);
    EXPECT_EQ(lines[18].front(), '\xC0');
    EXPECT_EQ(lines[18].back(), '\xD9');
}

TEST_F(EntryMenuTest, HelpWindowReturnsTheKey) {
    Start("{S-F4}");
    PutText(*P, 3, 5, "UNDER", 0x1E);
    // The key is handed back for the caller to act on; Esc gives an empty KeyPair instead.
    EXPECT_EQ(CommandKeyHelp(*P), Ext(key::ShiftF4));
    EXPECT_EQ(TextAt(*P, 3, 5, 5), "UNDER");
    Start("{Esc}");
    EXPECT_EQ(CommandKeyHelp(*P), KeyPair{});
    Start("{Esc}");
    testing::AtWait help(*Console, 1, [&] {
        EXPECT_EQ(TextAt(*P, 2, 2, 1), "\xDA");
        EXPECT_EQ(TextAt(*P, 22, 79, 1), "\xD9");
        EXPECT_EQ(TextAt(*P, 5, 5, 6), "\xB3" "F1 \xB3" "S");
        EXPECT_FALSE(P->Screen.Frame.CursorVisible);
    });
    EXPECT_EQ(CommandKeyHelp(*P), KeyPair{});
}

struct HelpDispatchTest : testing::DatafileTest {};

TEST_F(HelpDispatchTest, F5InTheHelpWindowAddsARecord) {
    const std::string records = testing::Records(2);
    Open(records, "{F5}");
    DrawRecordScreen(*P);
    P->Records.CurrentRecord = 1;
    // An unsaved record would bring up a question first, and the script has no key to answer it.
    P->Records.RecordClean = true;
    EXPECT_EQ(CommandKeyHelpCommand(*P), Next::TopOfLoop);
    // Two records are stored, so the new one is number 3: the key picked in the help window has
    // been carried out, not just returned.
    EXPECT_EQ(P->Records.CurrentRecord, P->Records.NextRecordNumber);
    EXPECT_EQ(P->Records.CurrentRecord, 3);
}

}  // namespace
}  // namespace vora
