/*
 * Compares each frame with the last one rendered and returns the escape sequences and UTF-8 text
 * that turn one into the other; sending them is the caller's part. The shadow frame, the pen and
 * the cursor's shape and visibility are remembered between calls. They match the terminal only if
 * each returned string is sent whole and in order. After anything else has drawn on the screen,
 * the writer must be invalidated so that the next Render clears and starts afresh.
 */
#include "platform/terminal_writer.h"

#include "platform/cp437.h"

namespace vora::platform {
namespace {

// The PC keeps blue in bit 0 and red in bit 2, ANSI the other way round, so the two bits swap and
// the bright bit stays: blue 1 becomes 4, bright red 12 becomes 9.
constexpr int kAnsiOfPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The VGA text palette, so that brown is brown on a true-colour terminal.
constexpr uint8_t kVga[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

bool IsBlank(uint8_t ch) { return ch == 0 || ch == ' ' || ch == 255; }

// The glyphs of the control codes are symbols that some terminals draw wider
// than a cell; after one the terminal's cursor column is not trusted.
bool MayBeWide(uint8_t ch) { return (ch >= 1 && ch < 32) || ch == 127; }

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

}  // namespace

int AnsiColour(int pcColour) { return kAnsiOfPc[pcColour & 15]; }

ScreenWriter::Pen ScreenWriter::PenFor(uint8_t attr) const {
    // Low four bits foreground, next three background, top bit blink: 0x9E is 14 on 1, blinking.
    const int fg = attr & 15, bg = (attr >> 4) & 7;
    Pen p;
    p.blink = (attr & 0x80) != 0;
    switch (caps_.colour) {
        case ColourMode::Mono:
            // Follows the monochrome adapter: 0x09 is bold and underlined, 0x70 is reversed.
            p.bold = (fg & 8) != 0;
            p.underline = (fg & 7) == 1;
            p.reverse = bg == 7;
            break;
        case ColourMode::Eight:
            // Only eight colours can be named, so brightness becomes bold: 12 is sent as red 1
            // with bold.
            p.fg = AnsiColour(fg & 7);
            p.bold = (fg & 8) != 0;
            p.bg = AnsiColour(bg);
            break;
        case ColourMode::Sixteen:
            p.fg = AnsiColour(fg);
            p.bg = AnsiColour(bg);
            break;
        case ColourMode::TrueColour:
            p.fg = fg;  // PC numbers, sent as VGA colours
            p.bg = bg;
            break;
    }
    return p;
}

bool ScreenWriter::SameBlank(const Pen& have, const Pen& want) const {
    // Foreground, bold and blink do not show on a blank cell and are left out of the comparison.
    return have.bg == want.bg && have.reverse == want.reverse && have.underline == want.underline;
}

void ScreenWriter::AppendColour(std::string& out, int colour, bool background) const {
    // Brown, PC colour 6, becomes 38;2;170;85;0 as foreground.
    if (caps_.colour == ColourMode::TrueColour) {
        out += background ? "48;2;" : "38;2;";
        const uint8_t* rgb = kVga[colour & 15];
        AppendNumber(out, rgb[0]);
        out += ';';
        AppendNumber(out, rgb[1]);
        out += ';';
        AppendNumber(out, rgb[2]);
    } else if (colour < 8) {
        AppendNumber(out, (background ? 40 : 30) + colour);
    } else {
        // Bright colours have their own range: 9 gives 90 + 9 - 8 = 91.
        AppendNumber(out, (background ? 100 : 90) + colour - 8);
    }
}

void ScreenWriter::SetPen(std::string& out, const Pen& want) {
    if (penKnown_ && pen_ == want) return;
    std::string params;
    auto add = [&](const char* p) {
        if (!params.empty()) params += ';';
        params += p;
    };
    // Only differences are sent. In sixteen colours, going from 0x07 to 0x1E changes foreground 7
    // to 11 and background 0 to 4, which gives the parameters 93;44.
    Pen from = pen_;
    if (!penKnown_) {
        params.push_back('0');  // reset everything first
        from = Pen{};
    }
    if (from.bold != want.bold) add(want.bold ? "1" : "22");
    if (from.underline != want.underline) add(want.underline ? "4" : "24");
    if (from.blink != want.blink) add(want.blink ? "5" : "25");
    if (from.reverse != want.reverse) add(want.reverse ? "7" : "27");
    if (from.fg != want.fg && want.fg >= 0) {
        if (!params.empty()) params += ';';
        AppendColour(params, want.fg, false);
    }
    if (from.bg != want.bg && want.bg >= 0) {
        if (!params.empty()) params += ';';
        AppendColour(params, want.bg, true);
    }
    out += "\x1b[";
    out += params;
    out += 'm';
    pen_ = want;
    penKnown_ = true;
}

void ScreenWriter::MoveTo(std::string& out, int row, int col) {
    out += "\x1b[";
    AppendNumber(out, row);
    out += ';';
    AppendNumber(out, col);
    out += 'H';
}

std::string ScreenWriter::Render(const Frame& frame) {
    std::string out;
    const bool full = !valid_;
    if (full) {
        out += "\x1b[0m\x1b[H\x1b[2J";
        pen_ = Pen{};
        penKnown_ = true;
        cursorShape_ = -1;
        cursorShown_ = true;  // unknown: hidden below before drawing
    }
    bool hidden = false;
    int curRow = 0, curCol = 0;  // where the terminal's cursor stands; 0 unknown
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int col = 1; col <= kScreenCols; ++col) {
            const Cell& cell = frame.at(row, col);
            if (!full && cell == shadow_.at(row, col)) continue;
            // A blank with a visible background or attribute of its own still has to be drawn.
            if (full && IsBlank(cell.ch) && SameBlank(Pen{}, PenFor(cell.attr))) continue;  // cleared already
            if (!hidden && cursorShown_) {
                out += "\x1b[?25l";  // no cursor flicker while cells are drawn
                cursorShown_ = false;
            }
            hidden = true;
            // Neighbouring cells need one move for the whole run, since the terminal advances by
            // itself.
            if (curRow != row || curCol != col) MoveTo(out, row, col);
            const Pen want = PenFor(cell.attr);
            // A blank that looks the same under the present pen is sent without changing it, which
            // saves a colour sequence.
            if (!(IsBlank(cell.ch) && penKnown_ && SameBlank(pen_, want))) SetPen(out, want);
            AppendUtf8(out, Cp437ToUnicode(cell.ch));
            curRow = row;
            curCol = col + 1;
            // After the last column the cursor does not simply stand one cell further on, so the
            // next cell gets an explicit move.
            if (curCol > kScreenCols || MayBeWide(cell.ch)) curRow = curCol = 0;
        }
    }
    const bool cursorMoved =
        full || hidden || frame.cursorRow != shadow_.cursorRow || frame.cursorCol != shadow_.cursorCol;
    // Must follow the cursor comparison above, which needs the old frame.
    shadow_ = frame;
    valid_ = true;

    // Bit 0x20 of the start line switches the cursor off, as in the PC's cursor register.
    const bool visible = frame.cursorVisible && (frame.cursorStart & 0x20) == 0;
    if (visible) {
        const int shape = frame.cursorEnd - frame.cursorStart <= 2 ? 0 : 1;  // thin: underline
        if (shape != cursorShape_ && caps_.cursor != CursorStyle::None) {
            if (caps_.cursor == CursorStyle::Decscusr)
                out += shape == 0 ? "\x1b[3 q" : "\x1b[1 q";
            else
                out += shape == 0 ? "\x1b[?2c" : "\x1b[?6c";
            cursorShape_ = shape;
        }
        // Drawing moves the terminal's cursor, so it is put back unless it already stands in the
        // right cell.
        if ((cursorMoved || !cursorShown_) && (curRow != frame.cursorRow || curCol != frame.cursorCol))
            MoveTo(out, frame.cursorRow, frame.cursorCol);
        if (!cursorShown_) {
            out += "\x1b[?25h";
            cursorShown_ = true;
        }
    } else if (cursorShown_) {
        out += "\x1b[?25l";
        cursorShown_ = false;
    }
    return out;
}

}  // namespace vora::platform
