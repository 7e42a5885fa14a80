/*
 * Compares each frame with the shadow of the last one and returns the bytes that redraw the
 * differing cells. Render maps a cell's attribute to a pen, and SetPen sends only what differs
 * from the pen the terminal already has. The pen, shadow and cursor fields mirror the terminal, so
 * the returned bytes must reach it whole and in order. After Invalidate, the next Render clears
 * the screen and starts again from known defaults.
 */
#include "platform/terminal_writer.h"

#include "platform/cp437.h"

namespace vora::platform {
namespace {

constexpr int AnsiOfPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The VGA text palette, so that brown is brown on a true-colour terminal.
constexpr uint8_t Vga[16][3] = {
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

int AnsiColour(int pcColour) { return AnsiOfPc[pcColour & 15]; }

// Attribute 0x1E, foreground 14 on background 1, is sent as bold 33 on 44 in Eight, 93 on 44 in
// Sixteen, and 255;255;85 on 0;0;170 in TrueColour.
ScreenWriter::Pen ScreenWriter::PenFor(uint8_t attr) const {
    const int fg = attr & 15, bg = (attr >> 4) & 7;
    Pen p;
    p.Blink = (attr & 0x80) != 0;
    switch (Caps_.Colour) {
        case ColourMode::Mono:
            p.Bold = (fg & 8) != 0;
            p.Underline = (fg & 7) == 1;
            p.Reverse = bg == 7;
            break;
        case ColourMode::Eight:
            p.Fg = AnsiColour(fg & 7);
            p.Bold = (fg & 8) != 0;
            p.Bg = AnsiColour(bg);
            break;
        case ColourMode::Sixteen:
            p.Fg = AnsiColour(fg);
            p.Bg = AnsiColour(bg);
            break;
        case ColourMode::TrueColour:
            p.Fg = fg;  // PC numbers, sent as VGA colours
            p.Bg = bg;
            break;
    }
    return p;
}

// A blank has no strokes, so foreground, bold and blink are ignored; underline and reverse still
// show.
bool ScreenWriter::SameBlank(const Pen& have, const Pen& want) const {
    return have.Bg == want.Bg && have.Reverse == want.Reverse && have.Underline == want.Underline;
}

void ScreenWriter::AppendColour(std::string& out, int colour, bool background) const {
    if (Caps_.Colour == ColourMode::TrueColour) {
        out += background ? "48;2;" : "38;2;";
        const uint8_t* rgb = Vga[colour & 15];
        AppendNumber(out, rgb[0]);
        out += ';';
        AppendNumber(out, rgb[1]);
        out += ';';
        AppendNumber(out, rgb[2]);
    } else if (colour < 8) {
        AppendNumber(out, (background ? 40 : 30) + colour);
    } else {
        AppendNumber(out, (background ? 100 : 90) + colour - 8);
    }
}

void ScreenWriter::SetPen(std::string& out, const Pen& want) {
    if (PenKnown_ && Pen_ == want) return;
    std::string params;
    auto add = [&](const char* p) {
        if (!params.empty()) params += ';';
        params += p;
    };
    Pen from = Pen_;
    if (!PenKnown_) {
        params.push_back('0');  // reset everything first
        // The differences below are then taken from the defaults that code 0 restores.
        from = Pen{};
    }
    if (from.Bold != want.Bold) add(want.Bold ? "1" : "22");
    if (from.Underline != want.Underline) add(want.Underline ? "4" : "24");
    if (from.Blink != want.Blink) add(want.Blink ? "5" : "25");
    if (from.Reverse != want.Reverse) add(want.Reverse ? "7" : "27");
    // Only Mono pens leave the colours at -1, and the mode stays the same for a writer, so a
    // colour once set never has to go back to the default.
    if (from.Fg != want.Fg && want.Fg >= 0) {
        if (!params.empty()) params += ';';
        AppendColour(params, want.Fg, false);
    }
    if (from.Bg != want.Bg && want.Bg >= 0) {
        if (!params.empty()) params += ';';
        AppendColour(params, want.Bg, true);
    }
    out += "\x1b[";
    out += params;
    out += 'm';
    Pen_ = want;
    PenKnown_ = true;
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
    const bool full = !Valid_;
    if (full) {
        out += "\x1b[0m\x1b[H\x1b[2J";
        Pen_ = Pen{};
        PenKnown_ = true;
        CursorShape_ = -1;
        CursorShown_ = true;  // unknown: hidden below before drawing
    }
    bool hidden = false;
    int curRow = 0, curCol = 0;  // where the terminal's cursor stands; 0 unknown
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int col = 1; col <= ScreenCols; ++col) {
            const Cell& cell = frame.at(row, col);
            if (!full && cell == Shadow_.at(row, col)) continue;
            // Colour pens have a background of 0 or more, never the -1 of a default pen, so this
            // skips blanks only in Mono.
            if (full && IsBlank(cell.Ch) && SameBlank(Pen{}, PenFor(cell.Attr))) continue;  // cleared already
            if (!hidden && CursorShown_) {
                out += "\x1b[?25l";  // no cursor flicker while cells are drawn
                CursorShown_ = false;
            }
            // Set even if the cursor was already off, since it also tells cursorMoved below that
            // drawing displaced the terminal's cursor.
            hidden = true;
            if (curRow != row || curCol != col) MoveTo(out, row, col);
            const Pen want = PenFor(cell.Attr);
            // A space after red text keeps the red pen if background, underline and reverse match;
            // the new foreground waits for a cell that shows it.
            if (!(IsBlank(cell.Ch) && PenKnown_ && SameBlank(Pen_, want))) SetPen(out, want);
            AppendUtf8(out, Cp437ToUnicode(cell.Ch));
            curRow = row;
            curCol = col + 1;
            // After the last column the terminal's cursor may be waiting to wrap. 0 matches no
            // 1-based cell, so the next write starts with a move.
            if (curCol > ScreenCols || MayBeWide(cell.Ch)) curRow = curCol = 0;
        }
    }
    // Compared before Shadow_ is overwritten below, or the old cursor position would be lost.
    const bool cursorMoved =
        full || hidden || frame.CursorRow != Shadow_.CursorRow || frame.CursorCol != Shadow_.CursorCol;
    Shadow_ = frame;
    Valid_ = true;

    // Bit 0x20 of the start line is the VGA way to turn the cursor off.
    const bool visible = frame.CursorVisible && (frame.CursorStart & 0x20) == 0;
    if (visible) {
        const int shape = frame.CursorEnd - frame.CursorStart <= 2 ? 0 : 1;  // thin: underline
        if (shape != CursorShape_ && Caps_.Cursor != CursorStyle::None) {
            if (Caps_.Cursor == CursorStyle::Decscusr)
                out += shape == 0 ? "\x1b[3 q" : "\x1b[1 q";
            else
                out += shape == 0 ? "\x1b[?2c" : "\x1b[?6c";
            CursorShape_ = shape;
        }
        if ((cursorMoved || !CursorShown_) && (curRow != frame.CursorRow || curCol != frame.CursorCol))
            MoveTo(out, frame.CursorRow, frame.CursorCol);
        if (!CursorShown_) {
            out += "\x1b[?25h";
            CursorShown_ = true;
        }
    } else if (CursorShown_) {
        out += "\x1b[?25l";
        CursorShown_ = false;
    }
    return out;
}

}  // namespace vora::platform
