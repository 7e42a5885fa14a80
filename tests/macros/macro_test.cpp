#include <gtest/gtest.h>

#include "macro_fixture.h"
#include "macros/macro_hooks.h"
#include "support/pad.h"
#include "ui/keys.h"

namespace vora {
namespace {

using testing::MacroLine;
using testing::Pad;
using testing::ReadBytes;
using testing::WriteBytes;

// T.SCR as the fixture writes it, without macros and its end mark.
std::string FieldPart() {
    std::string s = testing::ScreenFileText(testing::TwoFields);
    s.pop_back();
    return s;
}

using MacroRecording = testing::MacroTest;

TEST_F(MacroRecording, AltAWithXAndEnterIsStoredAndCatalogued) {
    OpenWith({}, "{C-F9}{A-A}Names{Enter}x{Wait 1}{Enter}{C-F9}");
    bool recordingShown = false;
    Console->OnWait([&](const platform::Frame& f) {
        std::string row;
        for (int c = 30; c < 51; ++c) row += static_cast<char>(f.at(25, c).Ch);
        recordingShown |= row == "  Recording macro    ";
    });
    RunEntry();
    EXPECT_EQ(Scr(), FieldPart() + std::string("\0\x1Ex\xFA\r\n\x1A", 7));
    EXPECT_EQ(ReadBytes("MACROS.QBX"), Pad("T", 8) + Pad("ALT-A", 10) + " 30 " + Pad("Names", 57));
    EXPECT_TRUE(recordingShown);
    EXPECT_FALSE(P->Macros.Recording);
    // The table has it at once, and so has the file when it is opened again.
    ASSERT_EQ(P->Fields.MacroCount, 1);
    EXPECT_EQ(P->Fields.MacroText[1], "x\xFA");
    EXPECT_EQ(LoadedMacros(), (std::vector<std::pair<int, std::string>>{{key::AltA, "x\xFA"}}));
    EXPECT_EQ(Value(1), Pad("x", 6));  // the keys recorded also did their work
}

TEST_F(MacroRecording, HotKeyPlaysBackThroughGetKey) {
    struct Case {
        const char* What;
        uint8_t Code;
        std::string Keys, Script, Name, City;
    } cases[] = {
        {"Alt-A plays x and Enter", key::AltA, "x\xFA", "{A-A}{A-A}", "x", "x"},
        // The hot key is taken by the macro: F1 saves nothing.
        {"a command key as hot key", key::F1, "y", "{F1}", "y", ""},
        // Typed keys are dropped while it plays; Esc stops it.
        {"typed keys dropped, Esc stops", key::AltA, "abcdef", "{A-A}{Ahead}q{Ahead}{Esc}", "ab", ""},
        // Played keys are not looked up as hot keys unless extended.
        {"Ctrl-F4's code as a letter", key::CtrlF4, "zz", "a", "a", ""},
    };
    for (const Case& c : cases) {
        OpenWith({MacroLine(c.Code, c.Keys)}, c.Script);
        RunEntry();
        EXPECT_EQ(Value(1), Pad(c.Name, 6)) << c.What;
        EXPECT_EQ(Value(2), Pad(c.City, 4)) << c.What;
        EXPECT_EQ(File(), "") << c.What;
        EXPECT_FALSE(Shows("Close T file")) << c.What;
        EXPECT_TRUE(Console->Finished()) << c.What;
    }
}

TEST_F(MacroRecording, MacroCallingItsOwnHotKeyRestarts) {
    OpenWith({MacroLine(key::AltA, std::string("x\0\x1E", 3)), MacroLine(key::AltB, std::string("\0\x30", 2))},
             "{A-A}{A-B}");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(GetKey(*P), Char('x')) << i;
    EXPECT_TRUE(P->Macros.Playing);
    // A macro that is nothing but its own hot key yields no key and ends:
    // the hot key itself comes back rather than the program hanging.
    P->Macros.Playing = false;
    EXPECT_EQ(GetKey(*P), Ext(key::AltB));
    EXPECT_FALSE(P->Macros.Playing);
}

TEST_F(MacroRecording, RecordingsThatStoreNothing) {
    const std::string scr = testing::ScreenFileText(testing::TwoFields, "TEST", {MacroLine(key::AltA, "old")});
    struct Case {
        const char* What;
        std::string Script;
        bool Catalogued;
        int Bells;
    } cases[] = {
        {"no keystrokes", "{C-F9}{A-B}desc{Enter}{C-F9}", false, 0},  // and no description of it
        {"Esc at the hot key", "{C-F9}{Esc}", false, 0},
        {"overwrite declined", "{C-F9}{A-A}{Enter}", false, 0},
        {"Ctrl-Z as hot key", "{C-F9}{C-Z}", false, 1},
        {"Ctrl-J as hot key", "{C-F9}{C-J}", false, 1},
        {"Ctrl-F9 as hot key", "{C-F9}{C-F9}", false, 1},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("MACROS.QBX");
        OpenWith({MacroLine(key::AltA, "old")}, c.Script + "q");
        RunEntry();
        EXPECT_EQ(Scr(), scr) << c.What;
        EXPECT_EQ(std::filesystem::exists("MACROS.QBX"), c.Catalogued) << c.What;
        EXPECT_EQ(Console->bells(), c.Bells) << c.What;
        EXPECT_FALSE(P->Macros.Recording) << c.What;
        EXPECT_EQ(Value(1), Pad("q", 6)) << c.What;  // the next key is an ordinary one
    }
}

// Ctrl-F9 twice says on the status line that nothing was stored (or that
// the macro written over is gone); the next key clears the note and does
// what it always does.
TEST_F(MacroRecording, NothingRecordedSaysSo) {
    struct Case {
        const char* What;
        std::string Script, Note;
        std::vector<std::pair<int, std::string>> Loaded;
    } cases[] = {
        {"a free key", "{C-F9}{A-B}desc{Enter}{C-F9}", "No macro stored: no keys were recorded", {{key::AltA, "old"}}},
        {"written over", "{C-F9}{A-A}y{Enter}desc{Enter}{C-F9}", "No keys recorded: the macro on ALT-A was removed",
         {}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("MACROS.QBX");
        OpenWith({MacroLine(key::AltA, "old")}, c.Script + "q");
        std::vector<std::string> row24;
        Console->OnWait([&](const platform::Frame& f) {
            std::string row;
            for (int col = 1; col <= 80; ++col) row += static_cast<char>(f.at(24, col).Ch);
            row24.push_back(row);
        });
        RunEntry();
        ASSERT_GE(row24.size(), 2u) << c.What;
        EXPECT_EQ(row24[row24.size() - 2].substr(StatusNoteColumn - 1, c.Note.size()), c.Note) << c.What;
        EXPECT_EQ(TextAt(*P, 24, 1, 80).find(c.Note), std::string::npos) << c.What;  // cleared by q
        EXPECT_EQ(Value(1), Pad("q", 6)) << c.What;
        EXPECT_EQ(LoadedMacros(), c.Loaded) << c.What;
        EXPECT_FALSE(std::filesystem::exists("MACROS.QBX")) << c.What;
    }
}

// A recording cut off before its end (the program killed, the power gone)
// leaves the ScreenFile and the catalogue as they were: no description of
// a macro that is not there, and a macro written over still in its place.
TEST_F(MacroRecording, ARecordingCutOffWritesNothing) {
    const std::string catalogue = CatalogueRecord("T", key::AltA, "the old one");
    struct Case {
        const char* What;
        std::string Script;
    } cases[] = {
        {"a free key", "{C-F9}{A-B}desc{Enter}xy"},
        {"written over", "{C-F9}{A-A}y{Enter}desc{Enter}xy"},
        {"at the description", "{C-F9}{A-A}y{Enter}des"},
    };
    for (const Case& c : cases) {
        WriteBytes("MACROS.QBX", catalogue);
        OpenWith({MacroLine(key::AltA, "old")}, c.Script);
        const std::string scr = Scr();
        RunEntry();
        EXPECT_TRUE(P->Macros.Recording) << c.What;
        EXPECT_EQ(Scr(), scr) << c.What;
        EXPECT_EQ(ReadBytes("MACROS.QBX"), catalogue) << c.What;
    }
    // Ended, the macro and its description are stored together.
    OpenWith({MacroLine(key::AltA, "old")}, "{C-F9}{A-A}y{Enter}desc{Enter}xy{C-F9}");
    RunEntry();
    EXPECT_EQ(LoadedMacros(), (std::vector<std::pair<int, std::string>>{{key::AltA, "xy"}}));
    EXPECT_EQ(ReadBytes("MACROS.QBX"), CatalogueRecord("T", key::AltA, "desc"));
}

// Ctrl-J, Ctrl-Z (and a typed character 250, which would play as Enter) are
// refused while recording: a beep, and the key neither recorded nor acted on.
TEST_F(MacroRecording, KeysWithoutASafeLineAreRefused) {
    OpenWith({MacroLine(key::AltA, "a"), MacroLine(key::AltD, "d")}, "{C-F9}{A-S}{Enter}a{C-J}b{C-Z}c\xC2\xB7{C-F9}");
    RunEntry();
    EXPECT_EQ(Console->bells(), 3);
    EXPECT_EQ(LoadedMacros(),
              (std::vector<std::pair<int, std::string>>{{key::AltA, "a"}, {key::AltD, "d"}, {key::AltS, "abc"}}));
    EXPECT_EQ(Value(1), Pad("abc", 6));
    for (std::string form : {std::string("\r"), std::string("\n"), std::string("\x1A"), std::string("\0\x1A", 2),
                             std::string("\0\x0D", 2), std::string("\0\x0A", 2)})
        EXPECT_FALSE(SafeMacroBytes(form)) << int(form.back());
    for (std::string form : {std::string("\xFF"), std::string("\xFA"), std::string("\0\x1E", 2), std::string("\0\0", 2)})
        EXPECT_TRUE(SafeMacroBytes(form)) << int(form.back());
}

// A symbol typed as text (¶ is 20) would be stored as its code, which a
// macro plays as the control key (Ctrl-T): while recording it is refused. A
// stored code 20 keeps its meaning and plays as Ctrl-T.
TEST_F(MacroRecording, SymbolsAreRefusedAndStoredCodesPlayAsControlKeys) {
    OpenWith({}, "{C-F9}{A-S}{Enter}a\u00b6b{C-F9}");
    RunEntry();
    EXPECT_EQ(Console->bells(), 1);
    EXPECT_EQ(LoadedMacros(), (std::vector<std::pair<int, std::string>>{{key::AltS, "ab"}}));
    EXPECT_EQ(Value(1), Pad("ab", 6));

    OpenWith({MacroLine(key::AltA, "x\x14")}, "{A-A}");
    RunEntry();
    EXPECT_EQ(Value(1), "12:00:");

    // Nor is a symbol a hot key.
    std::filesystem::remove("MACROS.QBX");
    OpenWith({}, "{C-F9}\u00b6q");
    RunEntry();
    EXPECT_EQ(Console->bells(), 1);
    EXPECT_FALSE(P->Macros.Recording);
    EXPECT_FALSE(std::filesystem::exists("MACROS.QBX"));
    EXPECT_EQ(Value(1), Pad("q", 6));
}

// A macro holding byte 255 stands before the one re-recorded: the old line is
// still found, so one line remains for the key, and the others are kept.
TEST_F(MacroRecording, DeleteAndRecordAgainLoadsTheSame) {
    const std::vector<std::string> macros = {MacroLine(key::AltA, "a"), MacroLine(key::AltB, "\xFF" "b"),
                                             MacroLine(key::AltC, "c")};
    struct Case {
        const char* What;
        std::string Script;
        std::vector<std::pair<int, std::string>> Loaded;
    } cases[] = {
        {"recorded again", "{C-F9}{A-C}y{Enter}{Enter}z{C-F9}",
         {{key::AltA, "a"}, {key::AltB, "\xFF" "b"}, {key::AltC, "z"}}},
        // Deleted: the file keeps its length, its tail end marks, and loads without it.
        {"deleted", "{C-F9}{A-C}y{Enter}{Enter}{C-F9}", {{key::AltA, "a"}, {key::AltB, "\xFF" "b"}}},
    };
    for (const Case& c : cases) {
        OpenWith(macros, c.Script);
        const size_t before = Scr().size();
        RunEntry();
        EXPECT_EQ(LoadedMacros(), c.Loaded) << c.What;
        const std::string scr = Scr();
        EXPECT_EQ(scr.find(std::string("\n\0\x2E", 3)), scr.rfind(std::string("\n\0\x2E", 3))) << c.What;
        FieldTable t;
        ASSERT_TRUE(ParseScreenFile(scr, t, LoadPurpose::DataEntry));
        auto layout = [](const FieldTable& f) {
            std::vector<std::pair<std::string, int>> names{{f.Header.Text, 0}};
            for (const FieldDef& d : f.Fields()) names.emplace_back(d.Name, d.Width);
            return names;
        };
        EXPECT_EQ(layout(t), layout(P->Fields)) << c.What;
        if (c.Loaded.size() == 2) {
            EXPECT_EQ(scr.size(), before) << c.What;
            EXPECT_EQ(scr.substr(scr.size() - 5), std::string(5, '\x1A')) << c.What;
        }
        // The table in memory plays what the file holds.
        EXPECT_EQ(FindMacro(P->Fields, key::AltC) != 0, c.Loaded.size() == 3) << c.What;
    }
}

TEST_F(MacroRecording, TwentySixthMacroReplacesTheTwentyFifth) {
    std::vector<std::string> macros;
    std::vector<std::pair<int, std::string>> loaded;
    for (int code : {key::AltQ, key::AltW, key::AltE, key::AltR, key::AltT, key::AltY, key::AltU, key::AltI, key::AltO,
                     key::AltP, key::AltA, key::AltS, key::AltD, key::AltF, key::AltG, key::AltH, key::AltJ, key::AltK,
                     key::AltL, key::AltZ, key::AltX, key::AltC, key::AltV, key::AltB, key::AltN}) {
        macros.push_back(MacroLine(static_cast<uint8_t>(code), "k" + std::to_string(code)));
        loaded.emplace_back(code, "k" + std::to_string(code));
    }
    OpenWith(macros, "{C-F9}{A-M}{Enter}new{C-F9}");
    RunEntry();
    loaded.back() = {key::AltM, "new"};
    EXPECT_EQ(LoadedMacros(), loaded);
    EXPECT_EQ(P->Fields.MacroCount, 25);
    EXPECT_EQ(P->Fields.MacroKey[25], key::AltM);
    EXPECT_NE(Scr().find(std::string("\0\x31k49\r\n\0\x32new\r\n\x1A", 14)), std::string::npos);
}

TEST(MacroKeyName, NamesByCode) {
    struct Case {
        int Code;
        const char* Name;
    } cases[] = {
        {key::AltQ, "ALT-Q"},     {key::AltA, "ALT-A"},       {key::AltLeftBracket, "ALT-/"},
        {key::AltZ, "ALT-Z"},     {key::AltM, "ALT-M"},       {key::F1, "F1"},
        {key::F10, "F10"},        {key::ShiftF1, "SHIFT-F1"}, {key::ShiftF10, "SHIFT-F10"},
        {key::CtrlF1, "CTRL-F1"}, {key::CtrlF10, "CTRL-F10"}, {key::AltF1, "ALT-F1"},
        {key::AltF10, "ALT-F10"}, {key::Alt1, "ALT-1"},       {key::Alt9, "ALT-9"},
        {key::Alt0, "ALT-0"},     {key::AltEquals, "ALT-2"},  {key::ShiftTab, ""},
        {key::AltComma, ""},      {key::CtrlHome, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(MacroKeyName(c.Code), c.Name) << c.Code;
}

TEST(MacroCatalogue, RecordsAreWrittenOverTheirOwnOrAfterTheLastInUse) {
    const std::string a = CatalogueRecord("T", key::AltA, "first");
    const std::string b = CatalogueRecord("T", key::AltB, "second");
    const std::string a2 = CatalogueRecord("T", key::AltA, "changed");
    const std::string other = CatalogueRecord("TT", key::AltA, "other");
    const std::string blank(79, ' '), nul(79, '\0');
    struct Case {
        const char* What;
        std::string Before, Record, After;
    } cases[] = {
        {"new file", "", a, a},
        {"short file", "junk", a, a},
        {"same key: the description changes", a + b, a2, a2 + b},
        {"same key of another datafile is another record", a, other, a + other},
        {"free records at the end are reused", a + blank + nul, b, a + b + nul},
        {"a free record between is left", blank + a, b, blank + a + b},
    };
    for (const Case& c : cases) EXPECT_EQ(WithCatalogueRecord(c.Before, c.Record), c.After) << c.What;
    EXPECT_EQ(a.size(), 79u);
    EXPECT_EQ(CatalogueRecord("T", key::Alt1, "").substr(8, 14), "ALT-1      120");
}

using ChooseMacroTest = testing::MacroTest;

TEST_F(ChooseMacroTest, ListsTheOpenDatafilesMacrosAndPlaysTheChosenOne) {
    WriteBytes("MACROS.QBX", CatalogueRecord("TT", key::AltA, "of TT") +
                                 CatalogueRecord("T", key::AltB, "not in the table") +
                                 CatalogueRecord("T", key::AltA, "mine") + std::string(79, ' '));
    OpenWith({MacroLine(key::AltA, "m")}, "{A-F9}{Enter}");
    std::vector<std::string> screens;
    Console->OnWait([&](const platform::Frame& f) { screens.push_back(platform::HeadlessConsole::ScreenText(f, false)); });
    RunEntry();
    EXPECT_EQ(Value(1), Pad("m", 6));
    std::string list;
    for (const std::string& s : screens)
        if (s.find("ESCape") != std::string::npos) list = s;
    EXPECT_NE(list.find("Choose a Macro to run or press ESCape:"), std::string::npos);
    EXPECT_NE(list.find("T        ALT-A      mine"), std::string::npos);
    EXPECT_EQ(list.find("of TT"), std::string::npos);
    EXPECT_EQ(list.find("not in the table"), std::string::npos);
    EXPECT_FALSE(P->Keys.PendingKey);
}

TEST_F(ChooseMacroTest, NothingChosen) {
    struct Case {
        const char* What;
        bool Catalogue;
        std::string Script;
        const char* Shown;
    } cases[] = {
        {"no catalogue", false, "{A-F9}", "MACROS.QBX file not found !"},
        {"Esc at the list", true, "{A-F9}{Esc}", nullptr},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("MACROS.QBX");
        if (c.Catalogue) WriteBytes("MACROS.QBX", CatalogueRecord("T", key::AltA, "mine"));
        OpenWith({MacroLine(key::AltA, "m")}, c.Script);
        RunEntry();
        if (c.Shown) {
            EXPECT_TRUE(Shows(c.Shown)) << c.What;
        }
        EXPECT_FALSE(P->Keys.PendingKey) << c.What;
        EXPECT_EQ(Value(1), Pad("", 6)) << c.What;
    }
}

}  // namespace
}  // namespace vora
