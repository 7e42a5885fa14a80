#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "platform/cp437.h"
#include "platform/headless_console.h"
#include "platform/key_script.h"
#include "ui/keys.h"

namespace vora::platform {
namespace {

std::vector<KeyPair> Keys(const std::string& script) {
    std::vector<ScriptStep> steps;
    ScriptError err;
    EXPECT_TRUE(ParseKeyScript(script, steps, err)) << err.Message;
    std::vector<KeyPair> keys;
    for (const auto& s : steps)
        if (s.Kind == ScriptStep::Kind::Key) keys.push_back(s.Key);
    return keys;
}

TEST(KeyScript, NamesBecomeTheirPairs) {
    struct Case {
        const char* Script;
        KeyPair Key;
    } cases[] = {
        {"a", {'a', 0}},                    {"{Enter}", Char(key::Enter)},    {"{Esc}", Char(key::Esc)},
        {"{Tab}", Char(key::Tab)},          {"{BS}", Char(key::Backspace)},   {"{Up}", Ext(key::Up)},
        {"{Down}", Ext(key::Down)},         {"{Left}", Ext(key::Left)},       {"{Right}", Ext(key::Right)},
        {"{Home}", Ext(key::Home)},         {"{End}", Ext(key::End)},         {"{PgUp}", Ext(key::PgUp)},
        {"{PgDn}", Ext(key::PgDn)},         {"{Ins}", Ext(key::Ins)},         {"{Del}", Ext(key::Del)},
        {"{F1}", Ext(key::F1)},             {"{F10}", Ext(key::F10)},         {"{S-F1}", Ext(key::ShiftF1)},
        {"{S-F10}", Ext(key::ShiftF10)},    {"{C-F1}", Ext(key::CtrlF1)},     {"{C-F10}", Ext(key::CtrlF10)},
        {"{A-F1}", Ext(key::AltF1)},        {"{A-F10}", Ext(key::AltF10)},    {"{A-A}", Ext(key::AltA)},
        {"{A-Z}", Ext(key::AltZ)},          {"{A-Q}", Ext(key::AltQ)},        {"{A-M}", Ext(key::AltM)},
        {"{A-1}", Ext(key::Alt1)},          {"{A-9}", Ext(key::Alt9)},        {"{A-0}", Ext(key::Alt0)},
        {"{C-A}", {1, 0}},                  {"{C-Z}", {26, 0}},               {"{C-Left}", Ext(key::CtrlLeft)},
        {"{C-Right}", Ext(key::CtrlRight)}, {"{C-Home}", Ext(key::CtrlHome)}, {"{C-End}", Ext(key::CtrlEnd)},
        {"{{", {'{', 0}},        {"\xC3\xA9", {130, 0}},   {"\xE2\x94\x80", {196, 0}},
        {"\xC2\xB6", {0, 0, 20}},  {"\x14", {20, 0}},  // ¶ is typed text; its code's byte is Ctrl-T
    };
    for (const Case& c : cases) {
        auto keys = Keys(c.Script);
        ASSERT_EQ(keys.size(), 1u) << c.Script;
        EXPECT_EQ(keys[0], c.Key) << c.Script;
    }
}

TEST(KeyScript, LineEndsAreIgnoredAndActionsParsed) {
    std::vector<ScriptStep> steps;
    ScriptError err;
    ASSERT_TRUE(ParseKeyScript("ab\r\n{Snap}{Wait 31}\n{Mouse 12 41 3}c", steps, err));
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[2].Kind, ScriptStep::Kind::Snap);
    EXPECT_EQ(steps[3].Kind, ScriptStep::Kind::Wait);
    EXPECT_EQ(steps[3].A, 31);
    EXPECT_EQ(steps[4].Kind, ScriptStep::Kind::Mouse);
    EXPECT_EQ(steps[4].A, 12);
    EXPECT_EQ(steps[4].B, 41);
    EXPECT_EQ(steps[4].C, 3);
    EXPECT_EQ(steps[5].Key, (KeyPair{'c', 0}));
}

TEST(KeyScript, ErrorsGiveTheirPosition) {
    struct Case {
        const char* Script;
        int Line, Column;
    } cases[] = {
        {"ab{Foo}", 1, 3}, {"x\n  {F11}", 2, 3}, {"{Wait}", 1, 1}, {"{Mouse 30 1 0}", 1, 1}, {"{Enter", 1, 1},
        {"{enter}", 1, 1}, {"a{Ahead}", 1, 2}, {"x\n{Ahead}{Snap}y", 2, 1}, {"{Ahead}{Ahead}q", 1, 8},
    };
    for (const Case& c : cases) {
        std::vector<ScriptStep> steps;
        ScriptError err;
        EXPECT_FALSE(ParseKeyScript(c.Script, steps, err)) << c.Script;
        EXPECT_EQ(err.Line, c.Line) << c.Script;
        EXPECT_EQ(err.Column, c.Column) << c.Script;
    }
}

// A key marked {Ahead} stands waiting as soon as the keys before it are read,
// and is then read like any other; unmarked keys are never waiting.
TEST(KeyScript, AheadKeysStandWaitingBeforeTheyAreAskedFor) {
    std::vector<ScriptStep> steps;
    ScriptError err;
    ASSERT_TRUE(ParseKeyScript("a{Ahead}{Esc}b{Snap}{Ahead}c", steps, err)) << err.Message;
    HeadlessConsole console(steps, nullptr, nullptr, false);
    struct Expect {
        bool WaitingBefore;
        KeyPair Key;
    } expected[] = {{false, {'a', 0}}, {true, Char(key::Esc)}, {false, {'b', 0}}, {true, {'c', 0}}};
    for (const Expect& e : expected) {
        EXPECT_EQ(console.KeyWaiting(), e.WaitingBefore) << int(e.Key.First);
        EXPECT_EQ(console.ReadKey(0), std::optional<KeyPair>(e.Key));
    }
    EXPECT_FALSE(console.KeyWaiting());
    EXPECT_TRUE(console.Finished());
}

// A run that keeps only the screens it writes writes the same screens as one
// that keeps every frame: each {Snap} is the frame shown at the last wait,
// even when it is read after the program drew on (a typed-ahead key looked
// for in the middle of a pass), and so is the screen at the script's end.
TEST(KeyScript, WrittenScreensAreTheFramesShownWhileWaiting) {
    const char* scripts[] = {"a{Snap}b{Snap}", "a{Snap}{Ahead}{Esc}b", "{Wait 1}{Snap}a{Snap}{Snap}", "ab", ""};
    for (const char* script : scripts) {
        std::string written[2];
        for (int keepAll : {0, 1}) {
            std::vector<ScriptStep> steps;
            ScriptError err;
            ASSERT_TRUE(ParseKeyScript(script, steps, err)) << err.Message;
            std::ostringstream out;
            HeadlessConsole console(steps, nullptr, &out, false);
            if (!keepAll) console.KeepWrittenFramesOnly();
            Frame frame;
            char mark = 'A';
            try {
                for (;;) {
                    // Shown while waiting, then drawn over before the next look for a key.
                    frame.Cells[0].Ch = static_cast<uint8_t>(mark++);
                    console.Present(frame, true);
                    console.ReadKey(0);
                    frame.Cells[0].Ch = static_cast<uint8_t>(mark++);
                    if (console.KeyWaiting()) console.ReadKey(0);
                    frame.Cells[1].Ch = static_cast<uint8_t>(mark++);
                }
            } catch (const ScriptEnded&) {
            }
            console.WriteScreen();
            written[keepAll] = out.str();
        }
        EXPECT_EQ(written[0], written[1]) << script;
        EXPECT_FALSE(written[0].empty()) << script;
    }
}

TEST(KeyScript, KeyNameRoundTrips) {
    for (const char* name : {"{F1}", "{S-F5}", "{A-X}", "{C-Left}", "{Enter}", "q", "{{", "\xC2\xB6", "{C-T}"}) {
        auto keys = Keys(name);
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(KeyName(keys[0]), name);
    }
}

// A screen is written as its characters in UTF-8, a line for each row:
// every code (control and graphic characters, the upper half, attributes
// beside) as the one character it shows.
TEST(KeyScript, ScreenTextWritesEveryCodeAsItsCharacter) {
    for (const bool attrs : {false, true}) {
        Frame frame;
        for (size_t i = 0; i < frame.Cells.size(); ++i)
            frame.Cells[i] = Cell{static_cast<uint8_t>(i * 7 % 256), static_cast<uint8_t>(i % 256)};
        std::string expected;
        for (int r = 1; r <= ScreenRows; ++r) {
            std::string row;
            for (int c = 1; c <= ScreenCols; ++c) row += static_cast<char>(frame.at(r, c).Ch);
            expected += Cp437ToUtf8(row) + "\n";
        }
        if (attrs)
            for (int r = 1; r <= ScreenRows; ++r) {
                for (int c = 1; c <= ScreenCols; ++c) {
                    char hex[3];
                    std::snprintf(hex, sizeof hex, "%02X", frame.at(r, c).Attr);
                    expected += hex;
                }
                expected += "\n";
            }
        EXPECT_EQ(HeadlessConsole::ScreenText(frame, attrs), expected) << attrs;
    }
    Frame frame;
    const uint8_t codes[] = {'A', 0x01, 0x82, 0xC4, 0x7F, 0x00};
    for (size_t i = 0; i < std::size(codes); ++i) frame.Cells[i].Ch = codes[i];
    EXPECT_EQ(HeadlessConsole::ScreenText(frame, false).substr(0, 13),
              "A\xE2\x98\xBA\xC3\xA9\xE2\x94\x80\xE2\x8C\x82 ");
}

}  // namespace
}  // namespace vora::platform
