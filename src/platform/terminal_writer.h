// The terminal writer: turns frames into the bytes that bring the terminal
// from what it shows to the new frame. It keeps a shadow copy of the last
// frame sent, writes only the cells that changed and changes colours as few
// times as it can. Pure: it returns bytes, the console writes them.
#pragma once

#include <string>

#include "platform/console.h"

namespace vora::platform {

enum class ColourMode {
    Mono,        // no colours: intensity bold, foreground 1 underline, background 7 reverse
    Eight,       // 8 colours: bright foregrounds as bold
    Sixteen,     // ANSI 16 colours
    TrueColour,  // the VGA palette as 24-bit colours
};

enum class CursorStyle {
    None,          // the terminal cannot change the cursor's shape
    Decscusr,      // Esc [ n SP q
    LinuxConsole,  // Esc [ ? n c
};

struct TerminalCaps {
    ColourMode Colour = ColourMode::Sixteen;
    CursorStyle Cursor = CursorStyle::Decscusr;
};

// The ANSI colour number of a PC colour (red and blue trade places).
int AnsiColour(int pcColour);

class ScreenWriter {
public:
    explicit ScreenWriter(TerminalCaps caps) : Caps_(caps) {}

    // The bytes that show `frame`, given what was sent before.
    std::string Render(const Frame& frame);

    // The terminal's contents are unknown (new, resized, back from a shell):
    // the next Render clears it and writes every cell.
    void Invalidate() { Valid_ = false; }

    const TerminalCaps& caps() const { return Caps_; }

private:
    struct Pen {
        int Fg = -1, Bg = -1;
        bool Bold = false, Underline = false, Blink = false, Reverse = false;
        bool operator==(const Pen&) const = default;
    };

    Pen PenFor(uint8_t attr) const;
    // True when a blank drawn with `have` looks the same as one drawn with `want`.
    bool SameBlank(const Pen& have, const Pen& want) const;
    void SetPen(std::string& out, const Pen& want);
    void AppendColour(std::string& out, int colour, bool background) const;
    static void MoveTo(std::string& out, int row, int col);

    TerminalCaps Caps_;
    bool Valid_ = false;
    Frame Shadow_;
    Pen Pen_;
    bool PenKnown_ = false;
    bool CursorShown_ = false;
    int CursorShape_ = -1;  // 0 underline, 1 block, -1 not yet sent
};

}  // namespace vora::platform
