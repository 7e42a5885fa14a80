/*
 * Converts colour pairs between their "FG/BG" texts, the palette and the screen attributes. The
 * palette is the shared state: screen text starts at entry 1, highlight at 4 and data at 6, each
 * foreground followed by its background, with the border in 3. Pairs are parsed first;
 * NormaliseColours then repairs the palette and derives texts and attributes from it.
 */
#include "config/colours.h"

#include <array>

#include "program/program.h"

namespace vora {
namespace {

struct NamedColour {
    int Number;
    const char* Name;
};

// Names on a colour display, also the names read back; the underline
// spellings of a monochrome display come after them.
constexpr std::array<NamedColour, 20> Names{{
    {0, "BLACK"},     {1, "BLUE"},       {2, "GREEN"},    {3, "CYAN"},          {4, "RED"},
    {5, "MAGENTA"},   {6, "BROWN"},      {7, "WHITE"},    {8, "GRAY"},          {9, "LBLUE"},
    {10, "LGREEN"},   {11, "LCYAN"},     {12, "LRED"},    {13, "LMAGENTA"},     {14, "YELLOW"},
    {15, "HIWHITE"},  {17, "BLKUNDERLINE"}, {1, "UNDERLINE"}, {9, "HIUNDERLINE"}, {9, "HUNDERLINE"},
}};

bool Monochrome(const Program& p) { return p.Settings.DisplayType == 0; }

std::string PairName(const Program& p, int k) {
    const auto& pal = p.Settings.Palette;
    return ColourName(pal[k], Monochrome(p)) + "/" + ColourName(pal[k + 1], Monochrome(p));
}

// Replaces a pair whose foreground is its background.
void RepairPair(std::array<int, 11>& pal, int k, int fg, int bg) {
    if (pal[k] != pal[k + 1]) return;
    pal[k] = fg;
    pal[k + 1] = bg;
    if (k == 1) pal[3] = 0;  // the border goes with the screen text
}

}  // namespace

int ColourNumber(std::string_view name) {
    for (const NamedColour& c : Names)
        if (name == c.Name) return c.Number;
    return 0;
}

std::string ColourName(int number, bool monochrome) {
    if (monochrome && number == 1) return "UNDERLINE";
    if (monochrome && number == 9) return "HIUNDERLINE";
    // The first match wins, so on a colour display 1 gives "BLUE" although "UNDERLINE" has the
    // same number further down.
    for (const NamedColour& c : Names)
        if (c.Number == number) return c.Name;
    return "";
}

void ParseColourPair(Program& p, std::string_view text, int k) {
    const size_t slash = text.find('/');
    const std::string_view fg = text.substr(0, slash);
    // Without a slash the background name is empty and reads as 0: "RED" alone means red on black.
    const std::string_view bg = slash == std::string_view::npos ? std::string_view{} : text.substr(slash + 1);
    auto& pal = p.Settings.Palette;
    pal[k] = ColourNumber(fg);
    const int background = ColourNumber(bg);
    if (background <= 7) pal[k + 1] = background;
}

void NormaliseColours(Program& p) {
    auto& pal = p.Settings.Palette;
    if (!Monochrome(p)) {
        RepairPair(pal, 1, 14, 1);   // YELLOW/BLUE
        RepairPair(pal, 4, 15, 4);   // HIWHITE/RED
        RepairPair(pal, 6, 0, 7);    // BLACK/WHITE
    } else {
        for (int k : {2, 5, 7})
            if (pal[k] > 7) pal[k] = 0;
        // A monochrome display shows black, white and the underline shades.
        for (int k = 1; k <= 7; ++k) {
            if (pal[k] == 0 || pal[k] == 8 || pal[k] == 16 || pal[k] == 24) pal[k] = 0;
            else if (pal[k] >= 2 && pal[k] <= 7) pal[k] = 7;
        }
        // Has to follow the folding above, which can make a pair equal: GREEN/CYAN (2/3) becomes
        // 7/7 and is repaired here to 7/0, WHITE/BLACK.
        RepairPair(pal, 1, 7, 0);
        RepairPair(pal, 4, 0, 7);
        RepairPair(pal, 6, 0, 7);
    }
    Settings& s = p.Settings;
    // The texts are rebuilt from the repaired palette, so SaveConfig writes the colours in use,
    // also for a pair whose text was empty when loaded.
    s.TextColours = PairName(p, 1);
    s.HighlightColours = PairName(p, 4);
    s.DataColours = PairName(p, 6);
    ApplyColours(p);
}

void ApplyColours(Program& p) {
    Settings& s = p.Settings;
    s.TextAttr = MakeAttr(s.Palette[1], s.Palette[2]);
    s.HighlightAttr = MakeAttr(s.Palette[4], s.Palette[5]);
    s.DataAttr = MakeAttr(s.Palette[6], s.Palette[7]);
}

}  // namespace vora
