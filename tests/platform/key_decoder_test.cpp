/*
 * Feeds terminal bytes to a KeyDecoder and checks the key pairs, beeps and mouse events that come
 * out, in order. The table tests go through Decode, which runs one fresh decoder per case and
 * drains it. Tests about timing, split reads, mouse events or raw bytes drive a decoder
 * themselves: Feed takes bytes with a time in milliseconds, Tick lets time pass so that unfinished
 * input can settle, and HasInput with Take empties the queue. Times are plain numbers passed in,
 * so no test sleeps or depends on a clock.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/keys.h"

namespace vora::platform {
namespace {

// Keys (and beeps, as {255,255}) decoded from bytes that arrive together,
// with enough quiet time afterwards to settle a trailing Esc.
std::vector<KeyPair> Decode(std::string_view bytes, TerminalKind kind = TerminalKind::Xterm, int held = 0) {
    // A new decoder for each call, so a pending Esc or a half-typed chord cannot leak from one
    // case into the next.
    KeyDecoder d(kind);
    d.Feed(bytes, 1000, held);
    // Must lie at least KeyDecoder::EscWaitMs after the Feed at 1000. Without it a trailing
    // "\x1b", "\x1b[" or "\x1bO" would still be waiting for more bytes and give no key.
    d.Tick(2000);
    std::vector<KeyPair> keys;
    while (d.HasInput()) {
        DecodedInput in = d.Take();
        // Mouse input is taken off the queue but not returned, which is why MouseReports drains
        // its own decoder.
        if (in.Kind == DecodedInput::Kind::Key) keys.push_back(in.Key);
        // A beep goes into the same list as the keys, so its place among them is tested too: an
        // emoji followed by "x" must give Beep, then 'x'.
        if (in.Kind == DecodedInput::Kind::Beep) keys.push_back({255, 255});
    }
    return keys;
}

// A key without a character has 0 in First and its scan code in Second; a character is the other
// way round.
constexpr KeyPair Ext(uint8_t scan) { return {0, scan}; }
constexpr KeyPair Chr(uint8_t c) { return {c, 0}; }
// A symbol whose code is below 32 goes in the third member and leaves First and Second zero. That
// keeps Sym(20), the ¶ sign, unequal to Chr(20), which is Ctrl-T.
constexpr KeyPair Sym(uint8_t c) { return {0, 0, c}; }
constexpr KeyPair Beep{255, 255};

// Bytes ends at its first NUL, so input that contains a zero byte cannot be written as a Case.
struct Case {
    const char* Bytes;
    KeyPair Key;
};

// For sequences that must give exactly one key.
void ExpectEach(const std::vector<Case>& cases, TerminalKind kind) {
    for (const Case& c : cases) {
        auto keys = Decode(c.Bytes, kind);
        // ASSERT, because keys[0] below needs an element. It returns from this helper at the first
        // case with a wrong count and skips the rest of the table, while a wrong key further down
        // is reported and the loop goes on.
        ASSERT_EQ(keys.size(), 1u) << "bytes: " << testing::PrintToString(std::string(c.Bytes));
        EXPECT_EQ(keys[0], c.Key) << "bytes: " << testing::PrintToString(std::string(c.Bytes)) << " gave "
                                  << int(keys[0].First) << "," << int(keys[0].Second);
    }
}

// What xterm, VTE, kitty and alacritty send (and tmux passes on).
TEST(KeyDecoder, XtermFamilySequences) {
    // The number after the semicolon is 1 plus the modifier bits Shift 1, Alt 2 and Ctrl 4, so 2
    // is Shift, 3 is Alt and 5 is Ctrl. A pair holds one modifier: 6 (Ctrl and Shift) gives the
    // Ctrl key and 7 (Ctrl and Alt) the Alt key. In "\x1b[97;3u" the first number is the character
    // itself, 97 for 'a'. In "\x1b[27;5;100~" it comes last: 100 is 'd', and Ctrl keeps its low
    // five bits, 4.
    ExpectEach(
        {
            {"\x1bOP", Ext(key::F1)},          {"\x1bOQ", Ext(key::F2)},          {"\x1bOR", Ext(key::F3)},
            {"\x1bOS", Ext(key::F4)},          {"\x1b[15~", Ext(key::F5)},        {"\x1b[17~", Ext(key::F6)},
            {"\x1b[18~", Ext(key::F7)},        {"\x1b[19~", Ext(key::F8)},        {"\x1b[20~", Ext(key::F9)},
            {"\x1b[21~", Ext(key::F10)},       {"\x1b[23~", Ext(key::F11)},       {"\x1b[24~", Ext(key::F12)},
            {"\x1b[1;2P", Ext(key::ShiftF1)},  {"\x1b[1;5Q", Ext(key::CtrlF2)},   {"\x1b[1;3R", Ext(key::AltF3)},
            {"\x1b[1;2S", Ext(key::ShiftF4)},  {"\x1b[15;2~", Ext(key::ShiftF5)}, {"\x1b[21;2~", Ext(key::ShiftF10)},
            {"\x1b[17;5~", Ext(key::CtrlF6)},  {"\x1b[21;5~", Ext(key::CtrlF10)}, {"\x1b[15;3~", Ext(key::AltF5)},
            {"\x1b[21;3~", Ext(key::AltF10)},  {"\x1b[18;7~", Ext(key::AltF7)},   {"\x1b[1;6P", Ext(key::CtrlF1)},
            {"\x1b[11~", Ext(key::F1)},        {"\x1b[14~", Ext(key::F4)},  // old xterm / rxvt F1-F4
            {"\x1b[A", Ext(key::Up)},          {"\x1b[B", Ext(key::Down)},        {"\x1b[C", Ext(key::Right)},
            {"\x1b[D", Ext(key::Left)},        {"\x1bOA", Ext(key::Up)},          {"\x1bOD", Ext(key::Left)},
            {"\x1b[H", Ext(key::Home)},        {"\x1b[F", Ext(key::End)},         {"\x1bOH", Ext(key::Home)},
            {"\x1bOF", Ext(key::End)},         {"\x1b[1~", Ext(key::Home)},       {"\x1b[4~", Ext(key::End)},
            {"\x1b[2~", Ext(key::Ins)},        {"\x1b[3~", Ext(key::Del)},        {"\x1b[5~", Ext(key::PgUp)},
            {"\x1b[6~", Ext(key::PgDn)},       {"\x1b[1;5D", Ext(key::CtrlLeft)}, {"\x1b[1;5C", Ext(key::CtrlRight)},
            {"\x1b[1;5H", Ext(key::CtrlHome)}, {"\x1b[1;5F", Ext(key::CtrlEnd)},  {"\x1b[5;5~", Ext(key::CtrlPgUp)},
            {"\x1b[6;5~", Ext(key::CtrlPgDn)}, {"\x1b[1;3A", Ext(key::AltUp)},    {"\x1b[3;5~", Ext(key::CtrlDel)},
            {"\x1b[Z", Ext(key::ShiftTab)},    {"\x1b[1;2D", Ext(key::Left)},  // Shift adds nothing to arrows
            {"\x1b[13;5u", Chr(10)},           {"\x1b[97;3u", Ext(key::AltA)},    {"\x1b[27;5;100~", Chr(4)},
            {"\x1bO2P", Ext(key::ShiftF1)},    {"\x1bOM", Chr(key::Enter)},       {"\x1bOk", Chr('+')},
            {"\x1b\x1b[A", Ext(key::AltUp)},  // Alt-Up as rxvt sends it
        },
        TerminalKind::Xterm);
}

// What each terminal sends for the keys (from its terminfo entry, its
// keymap and what its keys were seen to send) and the pair each must give.
TEST(KeyDecoder, EveryTerminalsKeys) {
    // Kind is part of the case because the same bytes mean different keys: "\x1b[29~" gives
    // nothing under Xterm, Shift-F6 under Rxvt and Shift-F4 under LinuxConsole. Under Rxvt the
    // last byte carries the modifier, '^' for Ctrl and '$' for Shift, and "\x1b[23^", the number
    // of Shift-F1 with Ctrl, comes out as Ctrl-F1. Terminal and Key serve the failure messages.
    struct TerminalCase {
        const char* Terminal;
        TerminalKind Kind;
        const char* Key;
        const char* Bytes;
        KeyPair Pair;  // {0, 0}: no key at all
    } cases[] = {
        {"xterm", TerminalKind::Xterm, "F1", "\x1bOP", Ext(key::F1)},
        {"xterm", TerminalKind::Xterm, "F10", "\x1b[21~", Ext(key::F10)},
        {"xterm", TerminalKind::Xterm, "F11", "\x1b[23~", Ext(key::F11)},
        {"xterm", TerminalKind::Xterm, "Shift-F1", "\x1b[1;2P", Ext(key::ShiftF1)},
        {"xterm", TerminalKind::Xterm, "Shift-F10", "\x1b[21;2~", Ext(key::ShiftF10)},
        {"xterm", TerminalKind::Xterm, "Ctrl-F1", "\x1b[1;5P", Ext(key::CtrlF1)},
        {"xterm", TerminalKind::Xterm, "Alt-F4", "\x1b[1;3S", Ext(key::AltF4)},
        {"xterm", TerminalKind::Xterm, "Home", "\x1b[H", Ext(key::Home)},
        {"xterm", TerminalKind::Xterm, "Home, cursor keys mode", "\x1bOH", Ext(key::Home)},
        {"xterm", TerminalKind::Xterm, "Ctrl-Left", "\x1b[1;5D", Ext(key::CtrlLeft)},
        {"xterm", TerminalKind::Xterm, "Ctrl-PgUp", "\x1b[5;5~", Ext(key::CtrlPgUp)},
        {"xterm", TerminalKind::Xterm, "Alt-Y, metaSendsEscape", "\x1by", Ext(key::AltY)},
        {"xterm", TerminalKind::Xterm, "Backspace", "\x7f", Chr(key::Backspace)},
        {"xterm", TerminalKind::Xterm, "Menu", "\x1b[29~", {}},
        {"xterm", TerminalKind::Xterm, "keypad Enter, application keypad", "\x1bOM", Chr(key::Enter)},
        {"VTE", TerminalKind::Xterm, "F1", "\x1bOP", Ext(key::F1)},
        {"VTE", TerminalKind::Xterm, "Shift-F2", "\x1b[1;2Q", Ext(key::ShiftF2)},
        {"VTE", TerminalKind::Xterm, "Ctrl-F10", "\x1b[21;5~", Ext(key::CtrlF10)},
        {"VTE", TerminalKind::Xterm, "End", "\x1b[F", Ext(key::End)},
        {"VTE", TerminalKind::Xterm, "Ctrl-End", "\x1b[1;5F", Ext(key::CtrlEnd)},
        {"VTE", TerminalKind::Xterm, "Menu", "\x1b[29~", {}},
        {"kitty", TerminalKind::Xterm, "F5", "\x1b[15~", Ext(key::F5)},
        {"kitty", TerminalKind::Xterm, "Shift-F5", "\x1b[15;2~", Ext(key::ShiftF5)},
        {"kitty", TerminalKind::Xterm, "Ctrl-Right", "\x1b[1;5C", Ext(key::CtrlRight)},
        {"kitty", TerminalKind::Xterm, "Alt-A", "\x1b" "a", Ext(key::AltA)},
        {"alacritty", TerminalKind::Xterm, "keypad Enter", "\n", Chr(key::Enter)},
        {"alacritty", TerminalKind::Xterm, "Ctrl-Home", "\x1b[1;5H", Ext(key::CtrlHome)},
        {"tmux", TerminalKind::Xterm, "Home", "\x1b[1~", Ext(key::Home)},
        {"tmux", TerminalKind::Xterm, "End", "\x1b[4~", Ext(key::End)},
        {"tmux", TerminalKind::Xterm, "keypad Enter", "\n", Chr(key::Enter)},
        {"tmux", TerminalKind::Xterm, "Shift-F3", "\x1b[1;2R", Ext(key::ShiftF3)},
        {"GNU screen", TerminalKind::Xterm, "F1", "\x1bOP", Ext(key::F1)},
        {"GNU screen", TerminalKind::Xterm, "Home", "\x1b[1~", Ext(key::Home)},
        {"GNU screen", TerminalKind::Xterm, "Left, cursor keys mode", "\x1bOD", Ext(key::Left)},
        {"urxvt", TerminalKind::Rxvt, "F1", "\x1b[11~", Ext(key::F1)},
        {"urxvt", TerminalKind::Rxvt, "F10", "\x1b[21~", Ext(key::F10)},
        {"urxvt", TerminalKind::Rxvt, "Shift-F1", "\x1b[23~", Ext(key::ShiftF1)},
        {"urxvt", TerminalKind::Rxvt, "Shift-F2", "\x1b[24~", Ext(key::ShiftF2)},
        {"urxvt", TerminalKind::Rxvt, "Shift-F3", "\x1b[25~", Ext(key::ShiftF3)},
        {"urxvt", TerminalKind::Rxvt, "Shift-F6", "\x1b[29~", Ext(key::ShiftF6)},
        {"urxvt", TerminalKind::Rxvt, "Shift-F10", "\x1b[34~", Ext(key::ShiftF10)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-F1", "\x1b[11^", Ext(key::CtrlF1)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-F5", "\x1b[15^", Ext(key::CtrlF5)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-F10", "\x1b[21^", Ext(key::CtrlF10)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-Shift-F1", "\x1b[23^", Ext(key::CtrlF1)},
        {"urxvt", TerminalKind::Rxvt, "Alt-F1", "\x1b\x1b[11~", Ext(key::AltF1)},
        {"urxvt", TerminalKind::Rxvt, "Alt-F10", "\x1b\x1b[21~", Ext(key::AltF10)},
        {"urxvt", TerminalKind::Rxvt, "Home", "\x1b[7~", Ext(key::Home)},
        {"urxvt", TerminalKind::Rxvt, "End", "\x1b[8~", Ext(key::End)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-Home", "\x1b[7^", Ext(key::CtrlHome)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-End", "\x1b[8^", Ext(key::CtrlEnd)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-PgUp", "\x1b[5^", Ext(key::CtrlPgUp)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-PgDn", "\x1b[6^", Ext(key::CtrlPgDn)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-Ins", "\x1b[2^", Ext(key::CtrlIns)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-Del", "\x1b[3^", Ext(key::CtrlDel)},
        {"urxvt", TerminalKind::Rxvt, "Shift-Home", "\x1b[7$", Ext(key::Home)},
        {"urxvt", TerminalKind::Rxvt, "Shift-Del", "\x1b[3$", Ext(key::Del)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-Up", "\x1bOa", Ext(key::CtrlUp)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-Down", "\x1bOb", Ext(key::CtrlDown)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-Right", "\x1bOc", Ext(key::CtrlRight)},
        {"urxvt", TerminalKind::Rxvt, "Ctrl-Left", "\x1bOd", Ext(key::CtrlLeft)},
        {"urxvt", TerminalKind::Rxvt, "Shift-Up", "\x1b[a", Ext(key::Up)},
        {"urxvt", TerminalKind::Rxvt, "Shift-Left", "\x1b[d", Ext(key::Left)},
        {"urxvt", TerminalKind::Rxvt, "Alt-Left", "\x1b\x1b[D", Ext(key::AltLeft)},
        {"urxvt", TerminalKind::Rxvt, "Shift-Tab", "\x1b[Z", Ext(key::ShiftTab)},
        {"urxvt", TerminalKind::Rxvt, "keypad Enter", "\x1bOM", Chr(key::Enter)},
        {"Linux console", TerminalKind::LinuxConsole, "F1", "\x1b[[A", Ext(key::F1)},
        {"Linux console", TerminalKind::LinuxConsole, "F5", "\x1b[[E", Ext(key::F5)},
        {"Linux console", TerminalKind::LinuxConsole, "F6", "\x1b[17~", Ext(key::F6)},
        {"Linux console", TerminalKind::LinuxConsole, "F10", "\x1b[21~", Ext(key::F10)},
        {"Linux console", TerminalKind::LinuxConsole, "F11", "\x1b[23~", Ext(key::F11)},
        {"Linux console", TerminalKind::LinuxConsole, "F12", "\x1b[24~", Ext(key::F12)},
        {"Linux console", TerminalKind::LinuxConsole, "Shift-F1 (F13)", "\x1b[25~", Ext(key::ShiftF1)},
        {"Linux console", TerminalKind::LinuxConsole, "Shift-F2 (F14)", "\x1b[26~", Ext(key::ShiftF2)},
        {"Linux console", TerminalKind::LinuxConsole, "Shift-F3 (F15)", "\x1b[28~", Ext(key::ShiftF3)},
        {"Linux console", TerminalKind::LinuxConsole, "Shift-F4 (F16)", "\x1b[29~", Ext(key::ShiftF4)},
        {"Linux console", TerminalKind::LinuxConsole, "Shift-F5 (F17)", "\x1b[31~", Ext(key::ShiftF5)},
        {"Linux console", TerminalKind::LinuxConsole, "Shift-F6 (F18)", "\x1b[32~", Ext(key::ShiftF6)},
        {"Linux console", TerminalKind::LinuxConsole, "Shift-F7 (F19)", "\x1b[33~", Ext(key::ShiftF7)},
        {"Linux console", TerminalKind::LinuxConsole, "Shift-F8 (F20)", "\x1b[34~", Ext(key::ShiftF8)},
        {"Linux console", TerminalKind::LinuxConsole, "Pause", "\x1b[P", {}},
        {"Linux console", TerminalKind::LinuxConsole, "Home", "\x1b[1~", Ext(key::Home)},
        {"Linux console", TerminalKind::LinuxConsole, "End", "\x1b[4~", Ext(key::End)},
        {"Linux console", TerminalKind::LinuxConsole, "Ins", "\x1b[2~", Ext(key::Ins)},
        {"Linux console", TerminalKind::LinuxConsole, "Del", "\x1b[3~", Ext(key::Del)},
        {"Linux console", TerminalKind::LinuxConsole, "PgUp", "\x1b[5~", Ext(key::PgUp)},
        {"Linux console", TerminalKind::LinuxConsole, "PgDn", "\x1b[6~", Ext(key::PgDn)},
        {"Linux console", TerminalKind::LinuxConsole, "Up", "\x1b[A", Ext(key::Up)},
        {"Linux console", TerminalKind::LinuxConsole, "Backspace", "\x7f", Chr(key::Backspace)},
    };
    for (const TerminalCase& c : cases) {
        // The default pair stands for "no key", so it turns into an empty list and not into a list
        // that holds {0, 0}.
        const std::vector<KeyPair> want = c.Pair == KeyPair{} ? std::vector<KeyPair>{} : std::vector<KeyPair>{c.Pair};
        // Followed by a letter: a key that gives nothing must not swallow the next.
        std::vector<KeyPair> then = want;
        then.push_back(Chr('x'));
        // Alone, the bytes may be settled by the quiet time in Decode; the next check has a letter
        // right behind them, so the sequence must find its own end. Menu under Xterm, "\x1b[29~x",
        // must give just 'x'.
        EXPECT_EQ(Decode(c.Bytes, c.Kind), want) << c.Terminal << ": " << c.Key;
        EXPECT_EQ(Decode(std::string(c.Bytes) + "x", c.Kind), then) << c.Terminal << ": " << c.Key << ", then x";
    }
}

// Here the bytes alone do not tell the modifier: "\x1b[[A" has to give Ctrl-F1, Alt-F1 or Shift-F1
// depending on what is held.
TEST(KeyDecoder, HeldModifiersOfTheLinuxConsole) {
    struct HeldCase {
        const char* Bytes;
        // Goes to Feed as its third argument, next to the bytes. It applies to keys that carry no
        // modifier of their own, so "\x1b[25~", already Shift-F1, stays that with Ctrl held, and
        // 'a' stays 'a'.
        int Held;
        KeyPair Key;
    } cases[] = {
        {"\x1b[[A", mods::Ctrl, Ext(key::CtrlF1)},    {"\x1b[[A", mods::Alt, Ext(key::AltF1)},
        {"\x1b[21~", mods::Ctrl, Ext(key::CtrlF10)},  {"\x1b[D", mods::Ctrl, Ext(key::CtrlLeft)},
        {"\x1b[C", mods::Ctrl, Ext(key::CtrlRight)},  {"\x1b[1~", mods::Ctrl, Ext(key::CtrlHome)},
        {"\x1b[4~", mods::Ctrl, Ext(key::CtrlEnd)},   {"\x1b[25~", mods::Ctrl, Ext(key::ShiftF1)},  // already Shift-F1
        {"\x1b[25~", mods::Shift, Ext(key::ShiftF1)}, {"\x1b[[A", mods::Shift, Ext(key::ShiftF1)},
        {"a", mods::Ctrl, Chr('a')},  // characters carry their own control codes
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(c.Bytes, TerminalKind::LinuxConsole, c.Held), std::vector<KeyPair>{c.Key})
            << testing::PrintToString(std::string(c.Bytes));
}

TEST(KeyDecoder, CharactersControlCodesAndAlt) {
    // Alt arrives as Esc before the key and ignores case, so "a", "A" and even the control code 1
    // after Esc all give Alt-A. "\x1b[" and "\x1bO" also begin longer sequences and become Alt
    // keys because nothing follows before the quiet time. Some literals are split, as in "\x1b"
    // "a", because a hex escape takes in all the hex digits after it: "\x1ba" would be one escape,
    // 1ba. "\x1bz" needs no split, as z is no hex digit.
    ExpectEach(
        {
            {"a", Chr('a')},                      {"Z", Chr('Z')},               {"\r", Chr(key::Enter)},
            {"\t", Chr(key::Tab)},                {"\x7f", Chr(key::Backspace)}, {"\x08", Chr(key::Backspace)},
            {"\x01", Chr(1)},                     {"\x04", Chr(4)},              {"\x1a", Chr(26)},
            {"\x07", Chr(7)},                     {"\x1c", Chr(28)},             {"\n", Chr(key::Enter)},
            {"\x1b" "a", Ext(key::AltA)},         {"\x1b" "A", Ext(key::AltA)},  {"\x1bz", Ext(key::AltZ)},
            {"\x1bq", Ext(key::AltQ)},            {"\x1b" "1", Ext(key::Alt1)},  {"\x1b" "9", Ext(key::Alt9)},
            {"\x1b" "0", Ext(key::Alt0)},         {"\x1b-", Ext(key::AltMinus)}, {"\x1b\r", Ext(key::AltEnter)},
            {"\x1b\x7f", Ext(key::AltBackspace)}, {"\x1b\x01", Ext(key::AltA)},  {"\x1b[", Ext(key::AltLeftBracket)},
            {"\x1bO", Ext(key::AltO)},
        },
        TerminalKind::Xterm);
    // The length is given because a plain literal would end at the NUL and feed nothing. The key
    // has a scan code of its own: as a character, code 0 would be the pair {0, 0}, the same as no
    // key.
    EXPECT_EQ(Decode(std::string("\0", 1)), std::vector<KeyPair>{Ext(key::CtrlAt)});
}

TEST(KeyDecoder, Utf8BecomesCodePage437) {
    struct Utf8Case {
        const char* Bytes;
        // A list, since one input may give several keys. A well-formed character without a code
        // beeps once however many bytes it has, so the three of € give one Beep; malformed input
        // beeps once per byte.
        std::vector<KeyPair> Keys;
    } cases[] = {
        {"\xc3\xa9", {Chr(130)}},                 // é
        {"\xc3\x84\xc3\xb1", {Chr(142), Chr(164)}},  // Ä ñ
        {"\xe2\x96\x91", {Chr(176)}},             // ░
        {"\xc2\xa3", {Chr(156)}},                 // £
        {"\xe2\x82\xac", {Beep}},                // € has no code
        {"\xf0\x9f\x98\x80x", {Beep, Chr('x')}},  // emoji, then a letter
        {"\xff" "a", {Beep, Chr('a')}},          // not UTF-8 at all
        {"\xc3", {Beep}},                        // cut short
        {"\xc0\x80", {Beep, Beep}},             // NUL in an overlong form is no key
        {"\xe0\x81\x81", {Beep, Beep, Beep}},   // nor is "A" in three bytes
        {"\xed\xa0\x80", {Beep, Beep, Beep}},   // a surrogate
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
    // The malformed forms are refused before their value counts: "\xc0\x80" would work out to 0,
    // "\xe0\x81\x81" to 0x41, the letter A, and "\xed\xa0\x80" to 0xD800, a surrogate. ▲ and ▼
    // have codes 30 and 31, the same numbers as the two chord prefixes, so taking them for control
    // codes would turn "▲1" into F1.
    for (const auto& c : cases) EXPECT_EQ(Decode(c.Bytes), c.Keys) << testing::PrintToString(std::string(c.Bytes));
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
    struct Swallow {
        const char* Bytes;
        // Empty when the bytes must leave no trace.
        std::vector<KeyPair> Keys;
    } cases[] = {
        {"\x1b[99~x", {Chr('x')}},      {"\x1b[1;5Xy", {Chr('y')}},     {"\x1b[?1;2cq", {Chr('q')}},
        {"\x1b[I\x1b[O", {}},            {"\x1b[200~", {}},              {"\x1b[1$xq", {Chr('q')}},
        {"\x1b[12", {}},                 {"\x1b[[Zb", {Chr('b')}},       {"\x1bOzc", {Chr('c')}},
        {"\x1b[1\x01", {Chr(1)}},  // broken off by a control code, which still counts
        {"\x1b[E", {}},            // keypad 5
    };
    // Each sequence has to end at the right byte, or the letter after it is lost or stray bytes
    // get typed. '$' does not end "\x1b[1$x" under Xterm, Decode's default, so 'x' belongs to the
    // sequence and 'q' is the key; under Rxvt the same '$' ends Shift-Home. "\x1b[[" takes one
    // more byte, here 'Z'. "\x1b[12" never gets its end and is dropped, where a bare "\x1b[" would
    // be Alt with the bracket.
    for (const auto& c : cases) EXPECT_EQ(Decode(c.Bytes), c.Keys) << testing::PrintToString(std::string(c.Bytes));

    // A parameter of 200 digits. How many keys come out is left open; the loop below checks that
    // whatever does is one of the typed characters.
    std::string longest = "\x1b[" + std::string(200, '1') + "~z";
    auto keys = Decode(longest);
    for (KeyPair k : keys) EXPECT_TRUE(k == Chr('1') || k == Chr('~') || k == Chr('z'));  // never Esc or a crash
}

// Replies and reports no key is made of, well formed or not: swallowed to
// their end, so the "z" after them is the only key.
TEST(KeyDecoder, ControlSequencesNeverBecomeTypedKeys) {
    // With the "1" added in the table this makes 35 parameters, to show that a long list is still
    // read up to its final 'M'.
    std::string params34 = "\x1b[";
    for (int i = 0; i < 34; ++i) params34 += "1;";
    // Bytes is a std::string because some cases are put together at run time, one with a run of
    // 10000 digits.
    struct Hostile {
        std::string Bytes;
        // What a control code does depends on where it stands. Inside a string such as
        // "\x1b]2;a\r\x01b\a" it is swallowed with the rest, while inside a "\x1b[" sequence it
        // still gives its key. Directly after "\x1bP" or "\x1b[" it shows that no sequence was
        // meant, so the Alt key comes out first and then the control key. An Esc ends what is
        // open, and unless a backslash follows to close a string, it starts a sequence of its own,
        // as "\x1bOP" does after "rgb".
        std::vector<KeyPair> Keys;
    } cases[] = {
        {"\x1b[<35;-5;-5Mz", {Chr('z')}},                   // mouse report with negative cells
        {"\x1b]11;rgb:0000/0000/0000\x1b\\z", {Chr('z')}},  // colour reply ended by ST
        {"\x1b]11;rgb:0000/0000/0000\az", {Chr('z')}},      // ... and by BEL
        {"\x1bP1$r0m\x1b\\z", {Chr('z')}},                  // DCS
        {"\x1b_Gi=1;OK\x1b\\z", {Chr('z')}},                // APC
        {"\x1b]\az", {Chr('z')}},                           // empty OSC
        {"\x1b]2;a\r\x01" "b\az", {Chr('z')}},              // control codes inside a string
        {"\x1b[<0;" + std::string(10000, '7') + ";5Mz", {Chr('z')}},
        {params34 + "1Mz", {Chr('z')}},
        {"\x1b[12\xc3\xa9~z", {Chr('z')}},                 // non-ASCII inside
        {"\x1bO1;5Pz", {Chr('z')}},                        // SS3 with CSI parameters
        {"\x1b[12\x1b[Az", {Ext(key::Up), Chr('z')}},      // Esc breaks a sequence off
        {"\x1b]11;rgb\x1bOPz", {Ext(key::F1), Chr('z')}},  // ... and a string
        {"\x1b[<35;\x01-5Mz", {Chr(1), Chr('z')}},         // a control code inside still counts
        {"\x1bP", {Ext(key::AltP)}},                       // alone: Alt with the letter
        {"\x1b]", {Ext(key::AltRightBracket)}},
        {"\x1bP\r", {Ext(key::AltP), Chr(key::Enter)}},  // before a control code too
        {"\x1b[\r", {Ext(key::AltLeftBracket), Chr(key::Enter)}},
    };
    // Cut to 40 bytes to keep the failure message readable for the longest cases.
    for (const auto& c : cases) EXPECT_EQ(Decode(c.Bytes), c.Keys) << testing::PrintToString(c.Bytes.substr(0, 40));
}

TEST(KeyDecoder, LongStringsAreSwallowedInAnyPiecesAndEndWithQuietTime) {
    // A megabyte of OSC in reads of 100 bytes within the wait: nothing typed.
    KeyDecoder d;
    // 7 bytes of opening, 1048576 of 'Q', 2 of terminator and the 'z' make 1048586, so the loop
    // below does 10486 reads, the last of 86 bytes.
    const std::string osc = "\x1b]52;c;" + std::string(1 << 20, 'Q') + "\x1b\\z";
    int64_t now = 0;
    // One millisecond between reads stays under EscWaitMs, so the string never counts as broken
    // off, though no Tick runs in between. The decoder has to remember across reads that it is
    // inside a string, or the Qs would be typed.
    for (size_t at = 0; at < osc.size(); at += 100) d.Feed(osc.substr(at, 100), now += 1);
    d.Tick(now + 100);
    std::vector<KeyPair> keys;
    while (d.HasInput()) keys.push_back(d.Take().Key);
    EXPECT_EQ(keys, std::vector<KeyPair>{Chr('z')});
    // -1 means that nothing is pending and the caller has no deadline to wake up for.
    EXPECT_EQ(d.WaitMs(now + 100), -1);

    // A string that never ends is over once the terminal falls quiet.
    d.Feed("\x1b]11;rgb:00", 1000);
    EXPECT_FALSE(d.HasInput());
    // An open string has the same deadline as a lone Esc, counted from the Feed.
    EXPECT_EQ(d.WaitMs(1000), KeyDecoder::EscWaitMs);
    // Exactly at the deadline, which must be enough. The string is dropped without giving a key;
    // were it still open, the "ab" below would be swallowed as part of it.
    d.Tick(1000 + KeyDecoder::EscWaitMs);
    d.Feed("ab", 1100);
    ASSERT_TRUE(d.HasInput());
    EXPECT_EQ(d.Take().Key, Chr('a'));
    EXPECT_EQ(d.Take().Key, Chr('b'));
}

TEST(KeyDecoder, LongSequenceDecodesTheSameInAnyPieces) {
    // Longer than the sequence limit, with a final byte: the bytes past the
    // limit are keys whether they came in the same read or later ones.
    const std::string bytes = "\x1b[" + std::string(70, '!') + "Ax";
    // The expected keys are not spelled out: one read of all the bytes is the reference for the
    // byte-by-byte run. '!' does not end a sequence, so nothing before the 'A' can close it early.
    const std::vector<KeyPair> whole = Decode(bytes);
    KeyDecoder d;
    // The same times as in Decode, 1000 for the bytes and 2000 for the Tick, so the two runs
    // differ in nothing but how the bytes are split.
    for (char c : bytes) d.Feed(std::string(1, c), 1000);
    d.Tick(2000);
    std::vector<KeyPair> pieces;
    while (d.HasInput()) pieces.push_back(d.Take().Key);
    EXPECT_EQ(pieces, whole);
    // Equal results could still both have lost the tail, so the last key is checked on its own.
    EXPECT_EQ(whole.back(), Chr('x'));
}

TEST(KeyDecoder, LoneEscNeedsQuietTime) {
    KeyDecoder d;
    d.Feed("\x1b", 100);
    EXPECT_FALSE(d.HasInput());
    // WaitMs tells the caller how long it may wait for input before it has to call Tick.
    EXPECT_EQ(d.WaitMs(100), KeyDecoder::EscWaitMs);
    d.Tick(110);
    EXPECT_FALSE(d.HasInput());  // the rest of a sequence may still come
    // Time already passed is taken off: 100 + EscWaitMs - 110 = 10. The literal times in this test
    // therefore rest on EscWaitMs being 20 and have to change with it.
    EXPECT_EQ(d.WaitMs(110), 10);
    // The deadline itself counts as quiet: Esc settles at 120, not one millisecond later.
    d.Tick(120);
    ASSERT_TRUE(d.HasInput());
    EXPECT_EQ(d.Take().Key, Chr(key::Esc));
    EXPECT_EQ(d.WaitMs(130), -1);

    // The sequence's bytes split over two reads within the wait: one key.
    d.Feed("\x1b", 200);
    // 5 ms after the Esc, too early to settle it; a key given here would leave "OP" to be typed as
    // two letters.
    d.Tick(205);
    d.Feed("OP", 210);
    ASSERT_TRUE(d.HasInput());
    EXPECT_EQ(d.Take().Key, Ext(key::F1));
    EXPECT_FALSE(d.HasInput());

    // Esc, a pause, then a letter: Esc and the letter, not Alt.
    d.Feed("\x1b", 300);
    // 30 ms after the Esc, so it settles here. Without this Tick the 'x' might still be joined to
    // it as Alt-X.
    d.Tick(330);
    d.Feed("x", 400);
    ASSERT_TRUE(d.HasInput());
    EXPECT_EQ(d.Take().Key, Chr(key::Esc));
    EXPECT_EQ(d.Take().Key, Chr('x'));

    // Two Escs together are two Escs.
    d.Feed("\x1b\x1b", 500);
    // A second Esc does not settle the first at once, since "\x1b\x1b[A" is Alt-Up as rxvt sends
    // it. The quiet time decides that these are two keys.
    d.Tick(520);
    ASSERT_TRUE(d.HasInput());
    EXPECT_EQ(d.Take().Key, Chr(key::Esc));
    ASSERT_TRUE(d.HasInput());
    EXPECT_EQ(d.Take().Key, Chr(key::Esc));
}

TEST(KeyDecoder, ChordsReachKeysTheDesktopKeeps) {
    // "\x1e" makes the next digit a function key, with 0 for F10. "\x1f" and then a, s or c, in
    // either case, adds Alt, Shift or Ctrl to the next key, which may itself be a sequence or an
    // "\x1e" chord: "\x1f" "a\x1e" "4" is Alt-F4. "\x1f" "cd" gives 4, the low five bits of 'd'
    // (100).
    struct ChordCase {
        const char* Bytes;
        // A prefix typed twice gives its own code, 30 or 31. A key that fits no chord is used up
        // with the prefix and leaves a single Beep, so 'x' after "\x1e" is not typed as well.
        std::vector<KeyPair> Keys;
    } cases[] = {
        {"\x1e" "1", {Ext(key::F1)}},             {"\x1e" "0", {Ext(key::F10)}},
        {"\x1e" "9", {Ext(key::F9)}},             {"\x1f" "a\x1bOS", {Ext(key::AltF4)}},       // Alt-F4
        {"\x1f" "a\x1e" "4", {Ext(key::AltF4)}},  {"\x1f" "s\x1e" "0", {Ext(key::ShiftF10)}},  // Shift-F10
        {"\x1f" "c\x1e" "2", {Ext(key::CtrlF2)}}, {"\x1f" "C\x1b[21~", {Ext(key::CtrlF10)}},   // Ctrl-F10
        {"\x1f" "ax", {Ext(key::AltX)}},          {"\x1f" "a7", {Ext(key::Alt7)}},             // Alt-X, Alt-7
        {"\x1f" "cd", {Chr(4)}},                  {"\x1f" "c\x1b[D", {Ext(key::CtrlLeft)}},
        {"\x1f" "s\t", {Ext(key::ShiftTab)}},     {"\x1f\x1f", {Chr(31)}},
        {"\x1e\x1e", {Chr(30)}},                  {"\x1e" "x", {Beep}},
        {"\x1f" "q", {Beep}},                    {"\x1f" "a\x1b\x1b", {Chr(key::Esc)}},  // Esc cancels, then Esc
        {"\x1e\x1b" "b", {Beep}},                                                        // Alt-B is no digit
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.Bytes), c.Keys) << testing::PrintToString(std::string(c.Bytes));
}

TEST(KeyDecoder, MouseReports) {
    KeyDecoder d;
    // These reports hold button, column and row, counted from 1, while the events count from 0 and
    // put the row first: "0;41;11" is Row 10, Col 40. 'M' at the end is a press and 'm' a release.
    // 35 is 32 for motion plus 3 for no button, so Button is 3. The wheel's 64 comes out as a
    // press that keeps its number.
    d.Feed("\x1b[<0;41;11M\x1b[<35;50;3M\x1b[<0;50;3m\x1b[<2;1;1M\x1b[<64;5;5M", 0);
    // Button, column and row are one byte each with 32 added: the space is button 0, and 0x21 is
    // 33, so position 1 and cell 0.
    d.Feed("\x1b[M \x21\x21", 1);  // X10: left press at the top left cell
    struct Want {
        // MouseEvent has a member and an enum both called Kind. The plain name finds the member,
        // and decltype gives its type; in front of "::", as in the table below, the name finds the
        // enum.
        decltype(MouseEvent::Kind) Kind;
        int Button, Row, Col;
    } want[] = {
        {MouseEvent::Kind::Press, 0, 10, 40},  {MouseEvent::Kind::Motion, 3, 2, 49},
        {MouseEvent::Kind::Release, 0, 2, 49}, {MouseEvent::Kind::Press, 2, 0, 0},
        {MouseEvent::Kind::Press, 64, 4, 4},   {MouseEvent::Kind::Press, 0, 0, 0},
    };
    for (const auto& w : want) {
        ASSERT_TRUE(d.HasInput());
        DecodedInput in = d.Take();
        // ASSERT, so that Mouse is not read from an input of another kind.
        ASSERT_EQ(in.Kind, DecodedInput::Kind::Mouse);
        EXPECT_EQ(in.Mouse.Kind, w.Kind);
        EXPECT_EQ(in.Mouse.Button, w.Button);
        EXPECT_EQ(in.Mouse.Row, w.Row);
        EXPECT_EQ(in.Mouse.Col, w.Col);
    }
    // Six reports, six events: nothing may be left over from the bytes of either Feed.
    EXPECT_FALSE(d.HasInput());
}

TEST(KeyDecoder, LongPastesDecodeEveryKey) {
    // A pasted text far longer than one read, with a sequence on the seams.
    std::string text;
    // 9 bytes and 4 keys a round (a, b, F5, é), so 300 rounds make 2700 bytes and the 1200 keys
    // expected below.
    for (int i = 0; i < 300; ++i) text += "ab\x1b[15~\xc3\xa9";
    auto keys = Decode(text);
    // The loop reads up to keys[i + 3] in steps of 4, so a wrong count has to stop the test here.
    ASSERT_EQ(keys.size(), 1200u);
    for (size_t i = 0; i < keys.size(); i += 4) {
        EXPECT_EQ(keys[i], Chr('a'));
        EXPECT_EQ(keys[i + 2], Ext(key::F5));
        EXPECT_EQ(keys[i + 3], Chr(130));
    }
}

TEST(KeyDecoder, RawBytesTravelWithTheKey) {
    KeyDecoder d;
    // No Tick is needed: '~' completes the sequence and 'a' is a key by itself. Raw must hold
    // exactly the bytes of its own key, with none from its neighbour in the same read.
    d.Feed("\x1b[15;2~a", 0);
    EXPECT_EQ(d.Take().Raw, "\x1b[15;2~");
    EXPECT_EQ(d.Take().Raw, "a");
}

}  // namespace
}  // namespace vora::platform
