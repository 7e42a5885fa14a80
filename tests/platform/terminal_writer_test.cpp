#include "platform/terminal_writer.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace vora::platform {
namespace {

Frame Blank(uint8_t attr = 0x07) {
    Frame f;
    for (Cell& c : f.Cells) c = {' ', attr};
    return f;
}

// Removes every escape sequence, leaving the text the terminal shows.
std::string TextOnly(const std::string& bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\x1b') {
            text += bytes[i];
            continue;
        }
        ++i;  // '[' then parameters up to a final byte
        while (i + 1 < bytes.size() && !(bytes[i + 1] >= 0x40 && bytes[i + 1] <= 0x7E)) ++i;
        ++i;
    }
    return text;
}

size_t Count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

TEST(ScreenWriter, SendsOnlyWhatChanged) {
    ScreenWriter w({ColourMode::Sixteen, CursorStyle::Decscusr});
    Frame f = Blank();
    f.CursorRow = 1;
    f.CursorCol = 1;
    std::string first = w.Render(f);
    EXPECT_EQ(first.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
    EXPECT_EQ(w.Render(f), "");  // nothing changed, nothing sent

    f.at(3, 5) = {'X', 0x07};
    f.at(3, 6) = {'Y', 0x07};
    f.at(3, 8) = {'Z', 0x07};
    EXPECT_EQ(w.Render(f), "\x1b[?25l\x1b[3;5HXY\x1b[3;8HZ\x1b[1;1H\x1b[?25h");

    f.CursorRow = 10;
    f.CursorCol = 20;
    EXPECT_EQ(w.Render(f), "\x1b[10;20H");
    f.CursorVisible = false;
    EXPECT_EQ(w.Render(f), "\x1b[?25l");
    f.CursorVisible = true;
    f.CursorStart = 0;  // insert mode: a block
    EXPECT_EQ(w.Render(f), "\x1b[1 q\x1b[10;20H\x1b[?25h");

    w.Invalidate();  // after a resize everything is sent again
    std::string again = w.Render(f);
    EXPECT_EQ(again.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
    EXPECT_NE(again.find("XY"), std::string::npos);
}

TEST(ScreenWriter, ColoursInEveryMode) {
    struct Case {
        ColourMode Mode;
        uint8_t Attr;
        const char* Sgr;
    } cases[] = {
        // PC blue (1) is ANSI 4, PC red (4) ANSI 1, yellow (14) bright ANSI 3.
        {ColourMode::Sixteen, 0x1E, "\x1b[93;44m"},
        {ColourMode::Sixteen, 0x4F, "\x1b[97;41m"},
        {ColourMode::Sixteen, 0x06, "\x1b[33;40m"},
        {ColourMode::Sixteen, 0x39, "\x1b[94;46m"},
        {ColourMode::Sixteen, 0x9C, "\x1b[5;91;44m"},
        {ColourMode::Eight, 0x1E, "\x1b[1;33;44m"},
        {ColourMode::Eight, 0x17, "\x1b[37;44m"},
        {ColourMode::TrueColour, 0x06, "\x1b[38;2;170;85;0;48;2;0;0;0m"},
        {ColourMode::TrueColour, 0x1F, "\x1b[38;2;255;255;255;48;2;0;0;170m"},
        {ColourMode::Mono, 0x70, "\x1b[7m"},
        {ColourMode::Mono, 0x0F, "\x1b[1m"},
        {ColourMode::Mono, 0x01, "\x1b[4m"},
        {ColourMode::Mono, 0x89, "\x1b[1;4;5m"},
    };
    for (const Case& c : cases) {
        ScreenWriter w({c.Mode, CursorStyle::None});
        Frame f = Blank(0x07);
        f.at(1, 1) = {'A', c.Attr};
        std::string bytes = w.Render(f);
        EXPECT_NE(bytes.find(std::string(c.Sgr) + "A"), std::string::npos)
            << "attr " << int(c.Attr) << ": " << testing::PrintToString(bytes);
    }
}

TEST(ScreenWriter, FewColourChanges) {
    ScreenWriter w({ColourMode::Sixteen, CursorStyle::None});
    Frame f = Blank(0x17);
    w.Render(f);
    // A row in three runs: text, blanks whose foreground differs but whose
    // background matches, and text again: one change of colour in all.
    for (int c = 1; c <= 80; ++c) f.at(5, c) = {static_cast<uint8_t>(c <= 30 || c > 50 ? 'x' : ' '),
                                               static_cast<uint8_t>(c <= 30 || c > 50 ? 0x1E : 0x1A)};
    std::string bytes = w.Render(f);
    EXPECT_EQ(Count(bytes, "m"), 1u) << testing::PrintToString(bytes);
    EXPECT_EQ(Count(bytes, "H"), 2u);  // one move for the run, one to park the cursor

    // Only the foreground changes: only the foreground is sent.
    f.at(6, 1) = {'y', 0x1C};
    bytes = w.Render(f);
    EXPECT_NE(bytes.find("\x1b[91my"), std::string::npos) << testing::PrintToString(bytes);
}

TEST(ScreenWriter, EveryCodeIsAGlyphNeverAControlByte) {
    ScreenWriter w({ColourMode::Sixteen, CursorStyle::Decscusr});
    Frame f = Blank();
    for (int code = 0; code < 256; ++code) f.at(1 + code / 80, 1 + code % 80) = {static_cast<uint8_t>(code), 0x07};
    std::string text = TextOnly(w.Render(f));
    for (unsigned char b : text) EXPECT_FALSE(b < 0x20 || b == 0x7F) << "control byte " << int(b);
    std::string want;
    for (int code = 0; code < 256; ++code) AppendUtf8(want, Cp437ToUnicode(static_cast<uint8_t>(code)));
    EXPECT_NE(text.find(want.substr(0, 30)), std::string::npos);  // drawn in order
    for (const char* glyph : {"\u263A", "\u2302", "\u00A0", "\u2550", "\u00C7"})
        EXPECT_NE(text.find(glyph), std::string::npos) << glyph;
}

TEST(ScreenWriter, LinuxConsoleCursorShape) {
    ScreenWriter w({ColourMode::Eight, CursorStyle::LinuxConsole});
    Frame f = Blank();
    EXPECT_NE(w.Render(f).find("\x1b[?2c"), std::string::npos);  // underline (scan lines 6-7)
    f.CursorStart = 0;
    EXPECT_EQ(w.Render(f), "\x1b[?6c");
}

}  // namespace
}  // namespace vora::platform
