#include <gtest/gtest.h>

#include "platform/headless_console.h"
#include "platform/key_script.h"

namespace vora::platform {
namespace {

std::vector<KeyPair> Keys(const std::string& script) {
    std::vector<ScriptStep> steps;
    ScriptError err;
    EXPECT_TRUE(ParseKeyScript(script, steps, err)) << err.message;
    std::vector<KeyPair> keys;
    for (const auto& s : steps)
        if (s.kind == ScriptStep::Kind::Key) keys.push_back(s.key);
    return keys;
}

TEST(KeyScript, NamesBecomeTheirPairs) {
    struct Case {
        const char* script;
        KeyPair key;
    } cases[] = {
        {"a", {'a', 0}},         {"{Enter}", {13, 0}},     {"{Esc}", {27, 0}},      {"{Tab}", {9, 0}},
        {"{BS}", {8, 0}},        {"{Up}", {0, 72}},        {"{Down}", {0, 80}},     {"{Left}", {0, 75}},
        {"{Right}", {0, 77}},    {"{Home}", {0, 71}},      {"{End}", {0, 79}},      {"{PgUp}", {0, 73}},
        {"{PgDn}", {0, 81}},     {"{Ins}", {0, 82}},       {"{Del}", {0, 83}},      {"{F1}", {0, 59}},
        {"{F10}", {0, 68}},      {"{S-F1}", {0, 84}},      {"{S-F10}", {0, 93}},    {"{C-F1}", {0, 94}},
        {"{C-F10}", {0, 103}},   {"{A-F1}", {0, 104}},     {"{A-F10}", {0, 113}},   {"{A-A}", {0, 30}},
        {"{A-Z}", {0, 44}},      {"{A-Q}", {0, 16}},       {"{A-M}", {0, 50}},      {"{A-1}", {0, 120}},
        {"{A-9}", {0, 128}},     {"{A-0}", {0, 129}},      {"{C-A}", {1, 0}},       {"{C-Z}", {26, 0}},
        {"{C-Left}", {0, 115}},  {"{C-Right}", {0, 116}},  {"{C-Home}", {0, 119}},  {"{C-End}", {0, 117}},
        {"{{", {'{', 0}},        {"\xC3\xA9", {130, 0}},   {"\xE2\x94\x80", {196, 0}},
        {"\xC2\xB6", {0, 0, 20}},  {"\x14", {20, 0}},  // ¶ is typed text; its code's byte is Ctrl-T
    };
    for (const Case& c : cases) {
        auto keys = Keys(c.script);
        ASSERT_EQ(keys.size(), 1u) << c.script;
        EXPECT_EQ(keys[0], c.key) << c.script;
    }
}

TEST(KeyScript, LineEndsAreIgnoredAndActionsParsed) {
    std::vector<ScriptStep> steps;
    ScriptError err;
    ASSERT_TRUE(ParseKeyScript("ab\r\n{Snap}{Wait 31}\n{Mouse 12 41 3}c", steps, err));
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[2].kind, ScriptStep::Kind::Snap);
    EXPECT_EQ(steps[3].kind, ScriptStep::Kind::Wait);
    EXPECT_EQ(steps[3].a, 31);
    EXPECT_EQ(steps[4].kind, ScriptStep::Kind::Mouse);
    EXPECT_EQ(steps[4].a, 12);
    EXPECT_EQ(steps[4].b, 41);
    EXPECT_EQ(steps[4].c, 3);
    EXPECT_EQ(steps[5].key, (KeyPair{'c', 0}));
}

TEST(KeyScript, ErrorsGiveTheirPosition) {
    struct Case {
        const char* script;
        int line, column;
    } cases[] = {
        {"ab{Foo}", 1, 3}, {"x\n  {F11}", 2, 3}, {"{Wait}", 1, 1}, {"{Mouse 30 1 0}", 1, 1}, {"{Enter", 1, 1},
        {"{enter}", 1, 1}, {"a{Ahead}", 1, 2}, {"x\n{Ahead}{Snap}y", 2, 1}, {"{Ahead}{Ahead}q", 1, 8},
    };
    for (const Case& c : cases) {
        std::vector<ScriptStep> steps;
        ScriptError err;
        EXPECT_FALSE(ParseKeyScript(c.script, steps, err)) << c.script;
        EXPECT_EQ(err.line, c.line) << c.script;
        EXPECT_EQ(err.column, c.column) << c.script;
    }
}

// A key marked {Ahead} stands waiting as soon as the keys before it are read,
// and is then read like any other; unmarked keys are never waiting.
TEST(KeyScript, AheadKeysStandWaitingBeforeTheyAreAskedFor) {
    std::vector<ScriptStep> steps;
    ScriptError err;
    ASSERT_TRUE(ParseKeyScript("a{Ahead}{Esc}b{Snap}{Ahead}c", steps, err)) << err.message;
    HeadlessConsole console(steps, nullptr, nullptr, false);
    struct Expect {
        bool waitingBefore;
        KeyPair key;
    } expected[] = {{false, {'a', 0}}, {true, {27, 0}}, {false, {'b', 0}}, {true, {'c', 0}}};
    for (const Expect& e : expected) {
        EXPECT_EQ(console.KeyWaiting(), e.waitingBefore) << int(e.key.first);
        EXPECT_EQ(console.ReadKey(0), std::optional<KeyPair>(e.key));
    }
    EXPECT_FALSE(console.KeyWaiting());
    EXPECT_TRUE(console.Finished());
}

TEST(KeyScript, KeyNameRoundTrips) {
    for (const char* name : {"{F1}", "{S-F5}", "{A-X}", "{C-Left}", "{Enter}", "q", "{{", "\xC2\xB6", "{C-T}"}) {
        auto keys = Keys(name);
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(KeyName(keys[0]), name);
    }
}

}  // namespace
}  // namespace vora::platform
