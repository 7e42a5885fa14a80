#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace vora::platform {
namespace {

// Keys (and beeps, as {255,255}) decoded from bytes that arrive together,
// with enough quiet time afterwards to settle a trailing Esc.
std::vector<KeyPair> Decode(std::string_view bytes, TerminalKind kind = TerminalKind::Xterm, int held = 0) {
    KeyDecoder d(kind);
    d.Feed(bytes, 1000, held);
    d.Tick(2000);
    std::vector<KeyPair> keys;
    while (d.HasInput()) {
        DecodedInput in = d.Take();
        if (in.kind == DecodedInput::Kind::Key) keys.push_back(in.key);
        if (in.kind == DecodedInput::Kind::Beep) keys.push_back({255, 255});
    }
    return keys;
}

constexpr KeyPair Ext(uint8_t scan) { return {0, scan}; }
constexpr KeyPair Chr(uint8_t c) { return {c, 0}; }
constexpr KeyPair Sym(uint8_t c) { return {0, 0, c}; }
constexpr KeyPair kBeep{255, 255};

struct Case {
    const char* bytes;
    KeyPair key;
};

void ExpectEach(const std::vector<Case>& cases, TerminalKind kind) {
    for (const Case& c : cases) {
        auto keys = Decode(c.bytes, kind);
        ASSERT_EQ(keys.size(), 1u) << "bytes: " << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(keys[0], c.key) << "bytes: " << testing::PrintToString(std::string(c.bytes)) << " gave "
                                  << int(keys[0].first) << "," << int(keys[0].second);
    }
}

// What xterm, VTE, kitty and alacritty send (and tmux passes on).
TEST(KeyDecoder, XtermFamilySequences) {
    ExpectEach(
        {
            {"\x1bOP", Ext(59)},         {"\x1bOQ", Ext(60)},        {"\x1bOR", Ext(61)},
            {"\x1bOS", Ext(62)},         {"\x1b[15~", Ext(63)},      {"\x1b[17~", Ext(64)},
            {"\x1b[18~", Ext(65)},       {"\x1b[19~", Ext(66)},      {"\x1b[20~", Ext(67)},
            {"\x1b[21~", Ext(68)},       {"\x1b[23~", Ext(133)},     {"\x1b[24~", Ext(134)},
            {"\x1b[1;2P", Ext(84)},      {"\x1b[1;5Q", Ext(95)},     {"\x1b[1;3R", Ext(106)},
            {"\x1b[1;2S", Ext(87)},      {"\x1b[15;2~", Ext(88)},    {"\x1b[21;2~", Ext(93)},
            {"\x1b[17;5~", Ext(99)},     {"\x1b[21;5~", Ext(103)},   {"\x1b[15;3~", Ext(108)},
            {"\x1b[21;3~", Ext(113)},    {"\x1b[18;7~", Ext(110)},   {"\x1b[1;6P", Ext(94)},
            {"\x1b[11~", Ext(59)},       {"\x1b[14~", Ext(62)},  // old xterm / rxvt F1-F4
            {"\x1b[A", Ext(72)},         {"\x1b[B", Ext(80)},        {"\x1b[C", Ext(77)},
            {"\x1b[D", Ext(75)},         {"\x1bOA", Ext(72)},        {"\x1bOD", Ext(75)},
            {"\x1b[H", Ext(71)},         {"\x1b[F", Ext(79)},        {"\x1bOH", Ext(71)},
            {"\x1bOF", Ext(79)},         {"\x1b[1~", Ext(71)},       {"\x1b[4~", Ext(79)},
            {"\x1b[2~", Ext(82)},        {"\x1b[3~", Ext(83)},       {"\x1b[5~", Ext(73)},
            {"\x1b[6~", Ext(81)},        {"\x1b[1;5D", Ext(115)},    {"\x1b[1;5C", Ext(116)},
            {"\x1b[1;5H", Ext(119)},     {"\x1b[1;5F", Ext(117)},    {"\x1b[5;5~", Ext(132)},
            {"\x1b[6;5~", Ext(118)},     {"\x1b[1;3A", Ext(152)},    {"\x1b[3;5~", Ext(147)},
            {"\x1b[Z", Ext(15)},         {"\x1b[1;2D", Ext(75)},  // Shift adds nothing to arrows
            {"\x1b[13;5u", Chr(10)},     {"\x1b[97;3u", Ext(30)},    {"\x1b[27;5;100~", Chr(4)},
            {"\x1bO2P", Ext(84)},        {"\x1bOM", Chr(13)},        {"\x1bOk", Chr('+')},
            {"\x1b\x1b[A", Ext(152)},  // Alt-Up as rxvt sends it
        },
        TerminalKind::Xterm);
}

// What each terminal sends for the keys (from its terminfo entry, its
// keymap and what its keys were seen to send) and the pair each must give.
TEST(KeyDecoder, EveryTerminalsKeys) {
    struct TerminalCase {
        const char* terminal;
        TerminalKind kind;
        const char* key;
        const char* bytes;
        KeyPair pair;  // {0, 0}: no key at all
    } cases[] = {
        {"xterm", TerminalKind::Xterm, "F1", "\x1bOP", Ext(59)},
        {"xterm", TerminalKind::Xterm, "F10", "\x1b[21~", Ext(68)},
        {"xterm", TerminalKind::Xterm, "F11", "\x1b[23~", Ext(133)},
        {"xterm", TerminalKind::Xterm, "Shift-F1", "\x1b[1;2P", Ext(84)},
        {"xterm", TerminalKind::Xterm, "Shift-F10", "\x1b[21;2~", Ext(93)},
        {"xterm", TerminalKind::Xterm, "Ctrl-F1", "\x1b[1;5P", Ext(94)},
        {"xterm", TerminalKind::Xterm, "Alt-F4", "\x1b[1;3S", Ext(107)},
        {"xterm", TerminalKind::Xterm, "Home", "\x1b[H", Ext(71)},
        {"xterm", TerminalKind::Xterm, "Home, cursor keys mode", "\x1bOH", Ext(71)},
        {"xterm", TerminalKind::Xterm, "Ctrl-Left", "\x1b[1;5D", Ext(115)},
        {"xterm", TerminalKind::Xterm, "Ctrl-PgUp", "\x1b[5;5~", Ext(132)},
        {"xterm", TerminalKind::Xterm, "Alt-Y, metaSendsEscape", "\x1by", Ext(21)},
        {"xterm", TerminalKind::Xterm, "Backspace", "\x7f", Chr(8)},
        {"xterm", TerminalKind::Xterm, "Menu", "\x1b[29~", {}},
        {"xterm", TerminalKind::Xterm, "keypad Enter, application keypad", "\x1bOM", Chr(13)},
        {"VTE", TerminalKind::Xterm, "F1", "\x1bOP", Ext(59)},
        {"VTE", TerminalKind::Xterm, "Shift-F2", "\x1b[1;2Q", Ext(85)},
        {"VTE", TerminalKind::Xterm, "Ctrl-F10", "\x1b[21;5~", Ext(103)},
        {"VTE", TerminalKind::Xterm, "End", "\x1b[F", Ext(79)},
        {"VTE", TerminalKind::Xterm, "Ctrl-End", "\x1b[1;5F", Ext(117)},
        {"VTE", TerminalKind::Xterm, "Menu", "\x1b[29~", {}},
        {"kitty", TerminalKind::Xterm, "F5", "\x1b[15~", Ext(63)},
        {"kitty", TerminalKind::Xterm, "Shift-F5", "\x1b[15;2~", Ext(88)},
        {"kitty", TerminalKind::Xterm, "Ctrl-Right", "\x1b[1;5C", Ext(116)},
        {"kitty", TerminalKind::Xterm, "Alt-A", "\x1b" "a", Ext(30)},
        {"alacritty", TerminalKind::Xterm, "keypad Enter", "\n", Chr(13)},
        {"alacritty", TerminalKind::Xterm, "Ctrl-Home", "\x1b[1;5H", Ext(119)},
        {"tmux", TerminalKind::Xterm, "Home", "\x1b[1~", Ext(71)},
        {"tmux", TerminalKind::Xterm, "End", "\x1b[4~", Ext(79)},
        {"tmux", TerminalKind::Xterm, "keypad Enter", "\n", Chr(13)},
        {"tmux", TerminalKind::Xterm, "Shift-F3", "\x1b[1;2R", Ext(86)},
        {"GNU screen", TerminalKind::Xterm, "F1", "\x1bOP", Ext(59)},
        {"GNU screen", TerminalKind::Xterm, "Home", "\x1b[1~", Ext(71)},
        {"GNU screen", TerminalKind::Xterm, "Left, cursor keys mode", "\x1bOD", Ext(75)},
        {"urxvt", TerminalKind::Rxvt, "F1", "\x1b[11~", Ext(59)},
        {"urxvt", TerminalKind::Rxvt, "F10", "\x1b[21~", Ext(68)},
        {"urxvt", TerminalKind::Rxvt, "Shift-F1", "\x1b[23~", Ext(84)},
        {"urxvt", TerminalKind::Rxvt, "Shift-F2", "\x1b[24~", Ext(85)},
        {"urxvt", TerminalKind::Rxvt, "Shift-F3", "\x1b[25~", Ext(86)},
        {"urxvt", TerminalKind::Rxvt, "Shift-F6", "\x1b[29~", Ext(89)},
        {"urxvt", TerminalKind::Rxvt, "Shift-F10", "\x1b[34~", Ext(93)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-F1", "\x1b[11^", Ext(94)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-F5", "\x1b[15^", Ext(98)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-F10", "\x1b[21^", Ext(103)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-Shift-F1", "\x1b[23^", Ext(94)},
        {"urxvt", TerminalKind::Rxvt, "Alt-F1", "\x1b\x1b[11~", Ext(104)},
        {"urxvt", TerminalKind::Rxvt, "Alt-F10", "\x1b\x1b[21~", Ext(113)},
        {"urxvt", TerminalKind::Rxvt, "Home", "\x1b[7~", Ext(71)},
        {"urxvt", TerminalKind::Rxvt, "End", "\x1b[8~", Ext(79)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-Home", "\x1b[7^", Ext(119)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-End", "\x1b[8^", Ext(117)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-PgUp", "\x1b[5^", Ext(132)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-PgDn", "\x1b[6^", Ext(118)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-Ins", "\x1b[2^", Ext(146)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-Del", "\x1b[3^", Ext(147)},
        {"urxvt", TerminalKind::Rxvt, "Shift-Home", "\x1b[7$", Ext(71)},
        {"urxvt", TerminalKind::Rxvt, "Shift-Del", "\x1b[3$", Ext(83)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-Up", "\x1bOa", Ext(141)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-Down", "\x1bOb", Ext(145)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-Right", "\x1bOc", Ext(116)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-Left", "\x1bOd", Ext(115)},
        {"urxvt", TerminalKind::Rxvt, "Shift-Up", "\x1b[a", Ext(72)},
        {"urxvt", TerminalKind::Rxvt, "Shift-Left", "\x1b[d", Ext(75)},
        {"urxvt", TerminalKind::Rxvt, "Alt-Left", "\x1b\x1b[D", Ext(155)},
        {"urxvt", TerminalKind::Rxvt, "Shift-Tab", "\x1b[Z", Ext(15)},
        {"urxvt", TerminalKind::Rxvt, "keypad Enter", "\x1bOM", Chr(13)},
        {"Linux console", TerminalKind::LinuxConsole, "F1", "\x1b[[A", Ext(59)},
        {"Linux console", TerminalKind::LinuxConsole, "F5", "\x1b[[E", Ext(63)},
        {"Linux console", TerminalKind::LinuxConsole, "F6", "\x1b[17~", Ext(64)},
        {"Linux console", TerminalKind::LinuxConsole, "F10", "\x1b[21~", Ext(68)},
        {"Linux console", TerminalKind::LinuxConsole, "F11", "\x1b[23~", Ext(133)},
        {"Linux console", TerminalKind::LinuxConsole, "F12", "\x1b[24~", Ext(134)},
        {"Linux console", TerminalKind::LinuxConsole, "Shift-F1 (F13)", "\x1b[25~", Ext(84)},
        {"Linux console", TerminalKind::LinuxConsole, "Shift-F2 (F14)", "\x1b[26~", Ext(85)},
        {"Linux console", TerminalKind::LinuxConsole, "Shift-F3 (F15)", "\x1b[28~", Ext(86)},
        {"Linux console", TerminalKind::LinuxConsole, "Shift-F4 (F16)", "\x1b[29~", Ext(87)},
        {"Linux console", TerminalKind::LinuxConsole, "Shift-F5 (F17)", "\x1b[31~", Ext(88)},
        {"Linux console", TerminalKind::LinuxConsole, "Shift-F6 (F18)", "\x1b[32~", Ext(89)},
        {"Linux console", TerminalKind::LinuxConsole, "Shift-F7 (F19)", "\x1b[33~", Ext(90)},
        {"Linux console", TerminalKind::LinuxConsole, "Shift-F8 (F20)", "\x1b[34~", Ext(91)},
        {"Linux console", TerminalKind::LinuxConsole, "Pause", "\x1b[P", {}},
        {"Linux console", TerminalKind::LinuxConsole, "Home", "\x1b[1~", Ext(71)},
        {"Linux console", TerminalKind::LinuxConsole, "End", "\x1b[4~", Ext(79)},
        {"Linux console", TerminalKind::LinuxConsole, "Ins", "\x1b[2~", Ext(82)},
        {"Linux console", TerminalKind::LinuxConsole, "Del", "\x1b[3~", Ext(83)},
        {"Linux console", TerminalKind::LinuxConsole, "PgUp", "\x1b[5~", Ext(73)},
        {"Linux console", TerminalKind::LinuxConsole, "PgDn", "\x1b[6~", Ext(81)},
        {"Linux console", TerminalKind::LinuxConsole, "Up", "\x1b[A", Ext(72)},
        {"Linux console", TerminalKind::LinuxConsole, "Backspace", "\x7f", Chr(8)},
    };
    for (const TerminalCase& c : cases) {
        const std::vector<KeyPair> want = c.pair == KeyPair{} ? std::vector<KeyPair>{} : std::vector<KeyPair>{c.pair};
        // Followed by a letter: a key that gives nothing must not swallow the next.
        std::vector<KeyPair> then = want;
        then.push_back(Chr('x'));
        EXPECT_EQ(Decode(c.bytes, c.kind), want) << c.terminal << ": " << c.key;
        EXPECT_EQ(Decode(std::string(c.bytes) + "x", c.kind), then) << c.terminal << ": " << c.key << ", then x";
    }
}

TEST(KeyDecoder, HeldModifiersOfTheLinuxConsole) {
    struct HeldCase {
        const char* bytes;
        int held;
        KeyPair key;
    } cases[] = {
        {"\x1b[[A", mods::Ctrl, Ext(94)},      {"\x1b[[A", mods::Alt, Ext(104)},
        {"\x1b[21~", mods::Ctrl, Ext(103)},    {"\x1b[D", mods::Ctrl, Ext(115)},
        {"\x1b[C", mods::Ctrl, Ext(116)},      {"\x1b[1~", mods::Ctrl, Ext(119)},
        {"\x1b[4~", mods::Ctrl, Ext(117)},     {"\x1b[25~", mods::Ctrl, Ext(84)},  // already Shift-F1
        {"\x1b[25~", mods::Shift, Ext(84)},    {"\x1b[[A", mods::Shift, Ext(84)},
        {"a", mods::Ctrl, Chr('a')},  // characters carry their own control codes
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(c.bytes, TerminalKind::LinuxConsole, c.held), std::vector<KeyPair>{c.key})
            << testing::PrintToString(std::string(c.bytes));
}

TEST(KeyDecoder, CharactersControlCodesAndAlt) {
    ExpectEach(
        {
            {"a", Chr('a')},    {"Z", Chr('Z')},     {"\r", Chr(13)},     {"\t", Chr(9)},
            {"\x7f", Chr(8)},   {"\x08", Chr(8)},    {"\x01", Chr(1)},    {"\x04", Chr(4)},
            {"\x1a", Chr(26)},  {"\x07", Chr(7)},    {"\x1c", Chr(28)},   {"\n", Chr(13)},
            {"\x1b" "a", Ext(30)},  {"\x1b" "A", Ext(30)},  {"\x1bz", Ext(44)},  {"\x1bq", Ext(16)},
            {"\x1b" "1", Ext(120)}, {"\x1b" "9", Ext(128)}, {"\x1b" "0", Ext(129)},
            {"\x1b-", Ext(130)},    {"\x1b\r", Ext(28)},    {"\x1b\x7f", Ext(14)},
            {"\x1b\x01", Ext(30)},  {"\x1b[", Ext(26)},     {"\x1bO", Ext(24)},
        },
        TerminalKind::Xterm);
    EXPECT_EQ(Decode(std::string("\0", 1)), std::vector<KeyPair>{Ext(3)});
}

TEST(KeyDecoder, Utf8BecomesCodePage437) {
    struct Utf8Case {
        const char* bytes;
        std::vector<KeyPair> keys;
    } cases[] = {
        {"\xc3\xa9", {Chr(130)}},                 // é
        {"\xc3\x84\xc3\xb1", {Chr(142), Chr(164)}},  // Ä ñ
        {"\xe2\x96\x91", {Chr(176)}},             // ░
        {"\xc2\xa3", {Chr(156)}},                 // £
        {"\xe2\x82\xac", {kBeep}},                // € has no code
        {"\xf0\x9f\x98\x80x", {kBeep, Chr('x')}},  // emoji, then a letter
        {"\xff" "a", {kBeep, Chr('a')}},          // not UTF-8 at all
        {"\xc3", {kBeep}},                        // cut short
        {"\xc0\x80", {kBeep, kBeep}},             // NUL in an overlong form is no key
        {"\xe0\x81\x81", {kBeep, kBeep, kBeep}},   // nor is "A" in three bytes
        {"\xed\xa0\x80", {kBeep, kBeep, kBeep}},   // a surrogate
        {"\x1b\xc3\xa9", {Chr(130)}},             // Alt with é: no PC code, the character
        // Symbols whose codes 1-31 the control keys share are text, never those keys.
        {"\xc2\xb6", {Sym(20)}},                  // ¶, not Ctrl-T
        {"\xc2\xa7", {Sym(21)}},                  // §
        {"\xe2\x86\x90", {Sym(27)}},              // ←, not Esc
        {"\xe2\x96\xb2" "1", {Sym(30), Chr('1')}},  // ▲ starts no chord
        {"\xe2\x96\xbc" "a", {Sym(31), Chr('a')}},  // nor does ▼
        {"\x1b\xc2\xb6", {Sym(20)}},             // Alt with ¶: the symbol
        {"\x1b[182u", {Sym(20)}},                 // ¶ as kitty names it
        {"\x1f" "c\xc2\xb6", {Sym(20)}},          // a chord's Ctrl makes it no control key
        {"\x14", {Chr(20)}},                      // while Ctrl-T itself is Ctrl-T
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
    struct Swallow {
        const char* bytes;
        std::vector<KeyPair> keys;
    } cases[] = {
        {"\x1b[99~x", {Chr('x')}},      {"\x1b[1;5Xy", {Chr('y')}},     {"\x1b[?1;2cq", {Chr('q')}},
        {"\x1b[I\x1b[O", {}},            {"\x1b[200~", {}},              {"\x1b[1$xq", {Chr('q')}},
        {"\x1b[12", {}},                 {"\x1b[[Zb", {Chr('b')}},       {"\x1bOzc", {Chr('c')}},
        {"\x1b[1\x01", {Chr(1)}},  // broken off by a control code, which still counts
        {"\x1b[E", {}},            // keypad 5
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));

    std::string longest = "\x1b[" + std::string(200, '1') + "~z";
    auto keys = Decode(longest);
    for (KeyPair k : keys) EXPECT_TRUE(k == Chr('1') || k == Chr('~') || k == Chr('z'));  // never Esc or a crash
}

// Replies and reports no key is made of, well formed or not: swallowed to
// their end, so the "z" after them is the only key.
TEST(KeyDecoder, ControlSequencesNeverBecomeTypedKeys) {
    std::string params34 = "\x1b[";
    for (int i = 0; i < 34; ++i) params34 += "1;";
    struct Hostile {
        std::string bytes;
        std::vector<KeyPair> keys;
    } cases[] = {
        {"\x1b[<35;-5;-5Mz", {Chr('z')}},                       // mouse report with negative cells
        {"\x1b]11;rgb:0000/0000/0000\x1b\\z", {Chr('z')}},       // colour reply ended by ST
        {"\x1b]11;rgb:0000/0000/0000\az", {Chr('z')}},           // ... and by BEL
        {"\x1bP1$r0m\x1b\\z", {Chr('z')}},                       // DCS
        {"\x1b_Gi=1;OK\x1b\\z", {Chr('z')}},                     // APC
        {"\x1b]\az", {Chr('z')}},                                // empty OSC
        {"\x1b]2;a\r\x01" "b\az", {Chr('z')}},                    // control codes inside a string
        {"\x1b[<0;" + std::string(10000, '7') + ";5Mz", {Chr('z')}},
        {params34 + "1Mz", {Chr('z')}},
        {"\x1b[12\xc3\xa9~z", {Chr('z')}},                       // non-ASCII inside
        {"\x1bO1;5Pz", {Chr('z')}},                              // SS3 with CSI parameters
        {"\x1b[12\x1b[Az", {Ext(72), Chr('z')}},                 // Esc breaks a sequence off
        {"\x1b]11;rgb\x1bOPz", {Ext(59), Chr('z')}},             // ... and a string
        {"\x1b[<35;\x01-5Mz", {Chr(1), Chr('z')}},               // a control code inside still counts
        {"\x1bP", {Ext(25)}},                                    // alone: Alt with the letter
        {"\x1b]", {Ext(27)}},
        {"\x1bP\r", {Ext(25), Chr(13)}},                         // before a control code too
        {"\x1b[\r", {Ext(26), Chr(13)}},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << testing::PrintToString(c.bytes.substr(0, 40));
}

TEST(KeyDecoder, LongStringsAreSwallowedInAnyPiecesAndEndWithQuietTime) {
    // A megabyte of OSC in reads of 100 bytes within the wait: nothing typed.
    KeyDecoder d;
    const std::string osc = "\x1b]52;c;" + std::string(1 << 20, 'Q') + "\x1b\\z";
    int64_t now = 0;
    for (size_t at = 0; at < osc.size(); at += 100) d.Feed(osc.substr(at, 100), now += 1);
    d.Tick(now + 100);
    std::vector<KeyPair> keys;
    while (d.HasInput()) keys.push_back(d.Take().key);
    EXPECT_EQ(keys, std::vector<KeyPair>{Chr('z')});
    EXPECT_EQ(d.WaitMs(now + 100), -1);

    // A string that never ends is over once the terminal falls quiet.
    d.Feed("\x1b]11;rgb:00", 1000);
    EXPECT_FALSE(d.HasInput());
    EXPECT_EQ(d.WaitMs(1000), KeyDecoder::kEscWaitMs);
    d.Tick(1000 + KeyDecoder::kEscWaitMs);
    d.Feed("ab", 1100);
    ASSERT_TRUE(d.HasInput());
    EXPECT_EQ(d.Take().key, Chr('a'));
    EXPECT_EQ(d.Take().key, Chr('b'));
}

TEST(KeyDecoder, LongSequenceDecodesTheSameInAnyPieces) {
    // Longer than the sequence limit, with a final byte: the bytes past the
    // limit are keys whether they came in the same read or later ones.
    const std::string bytes = "\x1b[" + std::string(70, '!') + "Ax";
    const std::vector<KeyPair> whole = Decode(bytes);
    KeyDecoder d;
    for (char c : bytes) d.Feed(std::string(1, c), 1000);
    d.Tick(2000);
    std::vector<KeyPair> pieces;
    while (d.HasInput()) pieces.push_back(d.Take().key);
    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(whole.back(), Chr('x'));
}

TEST(KeyDecoder, LoneEscNeedsQuietTime) {
    KeyDecoder d;
    d.Feed("\x1b", 100);
    EXPECT_FALSE(d.HasInput());
    EXPECT_EQ(d.WaitMs(100), KeyDecoder::kEscWaitMs);
    d.Tick(110);
    EXPECT_FALSE(d.HasInput());  // the rest of a sequence may still come
    EXPECT_EQ(d.WaitMs(110), 10);
    d.Tick(120);
    ASSERT_TRUE(d.HasInput());
    EXPECT_EQ(d.Take().key, Chr(27));
    EXPECT_EQ(d.WaitMs(130), -1);

    // The sequence's bytes split over two reads within the wait: one key.
    d.Feed("\x1b", 200);
    d.Tick(205);
    d.Feed("OP", 210);
    ASSERT_TRUE(d.HasInput());
    EXPECT_EQ(d.Take().key, Ext(59));
    EXPECT_FALSE(d.HasInput());

    // Esc, a pause, then a letter: Esc and the letter, not Alt.
    d.Feed("\x1b", 300);
    d.Tick(330);
    d.Feed("x", 400);
    ASSERT_TRUE(d.HasInput());
    EXPECT_EQ(d.Take().key, Chr(27));
    EXPECT_EQ(d.Take().key, Chr('x'));

    // Two Escs together are two Escs.
    d.Feed("\x1b\x1b", 500);
    d.Tick(520);
    ASSERT_TRUE(d.HasInput());
    EXPECT_EQ(d.Take().key, Chr(27));
    ASSERT_TRUE(d.HasInput());
    EXPECT_EQ(d.Take().key, Chr(27));
}

TEST(KeyDecoder, ChordsReachKeysTheDesktopKeeps) {
    struct ChordCase {
        const char* bytes;
        std::vector<KeyPair> keys;
    } cases[] = {
        {"\x1e" "1", {Ext(59)}},             {"\x1e" "0", {Ext(68)}},
        {"\x1e" "9", {Ext(67)}},             {"\x1f" "a\x1bOS", {Ext(107)}},     // Alt-F4
        {"\x1f" "a\x1e" "4", {Ext(107)}},    {"\x1f" "s\x1e" "0", {Ext(93)}},    // Shift-F10
        {"\x1f" "c\x1e" "2", {Ext(95)}},     {"\x1f" "C\x1b[21~", {Ext(103)}},  // Ctrl-F10
        {"\x1f" "ax", {Ext(45)}},            {"\x1f" "a7", {Ext(126)}},          // Alt-X, Alt-7
        {"\x1f" "cd", {Chr(4)}},             {"\x1f" "c\x1b[D", {Ext(115)}},
        {"\x1f" "s\t", {Ext(15)}},           {"\x1f\x1f", {Chr(31)}},
        {"\x1e\x1e", {Chr(30)}},             {"\x1e" "x", {kBeep}},
        {"\x1f" "q", {kBeep}},               {"\x1f" "a\x1b\x1b", {Chr(27)}},   // Esc cancels, then Esc
        {"\x1e\x1b" "b", {kBeep}},  // Alt-B is no digit
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));
}

TEST(KeyDecoder, MouseReports) {
    KeyDecoder d;
    d.Feed("\x1b[<0;41;11M\x1b[<35;50;3M\x1b[<0;50;3m\x1b[<2;1;1M\x1b[<64;5;5M", 0);
    d.Feed("\x1b[M \x21\x21", 1);  // X10: left press at the top left cell
    struct Want {
        MouseEvent::Kind kind;
        int button, row, col;
    } want[] = {
        {MouseEvent::Kind::Press, 0, 10, 40},  {MouseEvent::Kind::Motion, 3, 2, 49},
        {MouseEvent::Kind::Release, 0, 2, 49}, {MouseEvent::Kind::Press, 2, 0, 0},
        {MouseEvent::Kind::Press, 64, 4, 4},   {MouseEvent::Kind::Press, 0, 0, 0},
    };
    for (const auto& w : want) {
        ASSERT_TRUE(d.HasInput());
        DecodedInput in = d.Take();
        ASSERT_EQ(in.kind, DecodedInput::Kind::Mouse);
        EXPECT_EQ(in.mouse.kind, w.kind);
        EXPECT_EQ(in.mouse.button, w.button);
        EXPECT_EQ(in.mouse.row, w.row);
        EXPECT_EQ(in.mouse.col, w.col);
    }
    EXPECT_FALSE(d.HasInput());
}

TEST(KeyDecoder, LongPastesDecodeEveryKey) {
    // A pasted text far longer than one read, with a sequence on the seams.
    std::string text;
    for (int i = 0; i < 300; ++i) text += "ab\x1b[15~\xc3\xa9";
    auto keys = Decode(text);
    ASSERT_EQ(keys.size(), 1200u);
    for (size_t i = 0; i < keys.size(); i += 4) {
        EXPECT_EQ(keys[i], Chr('a'));
        EXPECT_EQ(keys[i + 2], Ext(63));
        EXPECT_EQ(keys[i + 3], Chr(130));
    }
}

TEST(KeyDecoder, RawBytesTravelWithTheKey) {
    KeyDecoder d;
    d.Feed("\x1b[15;2~a", 0);
    EXPECT_EQ(d.Take().raw, "\x1b[15;2~");
    EXPECT_EQ(d.Take().raw, "a");
}

}  // namespace
}  // namespace vora::platform
