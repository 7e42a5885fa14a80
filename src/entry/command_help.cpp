/*
 * Builds the key grid as plain text lines and shows it in a window that doubles as a one-key
 * command prompt. The captions come from the command table through FindEntryCommand, so the grid
 * shows the names the table holds. A function key pressed in the window goes back through
 * DispatchCommand and runs as it would from the record screen.
 */
#include "entry/command_help.h"

#include <algorithm>
#include <array>

#include "entry/entry_commands.h"
#include "program/program.h"

namespace vora {
namespace {

// Widths of the key column and the plain, Shift, Alt and Ctrl columns.
constexpr std::array<int, 5> Widths{3, 17, 19, 14, 13};

// Single-line box characters of code page 437.
constexpr char Horizontal = '\xC4', Vertical = '\xB3';

// The name of a key's command, as the command table gives it.
std::string HelpText(uint8_t code) {
    // A code without a table entry gives an empty text, which Cell turns into a blank cell, so the
    // grid keeps its shape.
    const EntryCommand* command = FindEntryCommand(code);
    return command ? command->Name : "";
}

// Makes the text exactly `width` characters: a shorter one is filled with blanks, a longer one is
// cut off. A command name longer than its column therefore loses its end rather than moving the
// borders.
std::string Cell(std::string text, int width) {
    text.resize(static_cast<size_t>(width), ' ');
    return text;
}

// A border line: `left`, the columns joined by `joins[i]` before column i, `right`.
std::string Border(char left, const std::array<char, 5>& joins, char right) {
    std::string line(1, left);
    for (size_t i = 0; i < Widths.size(); ++i) {
        // No join comes before column 0, so joins[0] is not used and the callers put 0 there.
        if (i > 0) line += joins[i];
        line += std::string(static_cast<size_t>(Widths[i]), Horizontal);
    }
    return line + right;
}

// Writes `text` into a border line from `at`.
void SetInto(std::string& line, size_t at, const std::string& text) { line.replace(at, text.size(), text); }

// The position in a line where a column's text begins, counting the left border and one join after
// each earlier column. For column 2 that is 1 + (3 + 1) + (17 + 1) = 23.
size_t ColumnStart(size_t column) {
    size_t at = 1;
    for (size_t i = 0; i < column; ++i) at += static_cast<size_t>(Widths[i]) + 1;
    return at;
}

std::string KeyRow(int n) {
    // The ten codes of each key group must be consecutive for this: n = 1 gives F1 itself and n =
    // 10 gives F1 + 9. The order of `codes` must match the plain, Shift, Alt and Ctrl columns.
    const uint8_t plain = static_cast<uint8_t>(key::F1 - 1 + n);
    const uint8_t codes[] = {plain, static_cast<uint8_t>(key::ShiftF1 - 1 + n), static_cast<uint8_t>(key::AltF1 - 1 + n),
                             static_cast<uint8_t>(key::CtrlF1 - 1 + n)};
    std::string line(1, Vertical);
    line += Cell("F" + std::to_string(n), Widths[0]) + Vertical;
    for (size_t i = 0; i < 4; ++i) line += Cell(HelpText(codes[i]), Widths[i + 1]) + Vertical;
    return line;
}

// A line whose text runs across the four text columns.
std::string WideRow(const std::string& keyText, const std::string& text) {
    // The 3 stands for the joins between the four columns that this cell covers: 17 + 19 + 14 + 13
    // + 3 = 66. With the key column and the borders the line is 72 characters, the same as a grid
    // row.
    const int wide = Widths[1] + Widths[2] + Widths[3] + Widths[4] + 3;
    return std::string(1, Vertical) + Cell(keyText, Widths[0]) + Vertical + Cell(text, wide) + Vertical;
}

}  // namespace

std::vector<std::string> CommandHelpLines() {
    const std::array<char, 5> tee{0, '\xC2', '\xC2', '\xC2', '\xC2'};
    const std::array<char, 5> cross{0, '\xC5', '\xC5', '\xC5', '\xC5'};
    const std::array<char, 5> closing{0, '\xC5', '\xC1', '\xC1', '\xC1'};  // text columns end above the Ctrl lines
    const std::array<char, 5> flat{0, '\xC1', Horizontal, Horizontal, Horizontal};

    // The headings overwrite part of the finished border, so its length and its corners stay as
    // they were.
    std::string top = Border('\xDA', tee, '\xBF');
    SetInto(top, ColumnStart(2), "Shift");
    SetInto(top, ColumnStart(3), "Alt");
    SetInto(top, ColumnStart(4), "Ctrl");
    const std::string separator = Border('\xC3', cross, '\xB4');
    std::string bottom = Border('\xC0', flat, '\xD9');
    const std::string choose = "Choose function or ESC";
    // Centred by whole-number division: (72 - 22) / 2 starts the prompt at position 25.
    SetInto(bottom, (bottom.size() - choose.size()) / 2, choose);

    std::vector<std::string> lines = {"      D A T A    E N T R Y   S C R E E N   C O M M A N D   K E Y S", top};
    for (int n = 1; n <= 10; ++n) {
        lines.push_back(KeyRow(n));
        // Separators after F4 and F8 divide the ten rows into groups of four, four and two.
        if (n == 4 || n == 8) lines.push_back(separator);
    }
    lines.push_back(Border('\xC3', closing, '\xB4'));
    lines.push_back(WideRow("ESC", "(Exit datafile)   CTRL D - Insert date   CTRL Y - Clear field"));
    lines.push_back(WideRow("", "CTRL G - MOUSE    CTRL T - Insert time   CTRL N - Increment record"));
    lines.push_back(WideRow("", "CTRL U - Undo     CTRL R - Redo"));
    lines.push_back(bottom);
    return lines;
}

KeyPair CommandKeyHelp(Program& p) {
    const Settings& s = p.Settings;
    ShowCursor(p, false);
    OpenWindow(p, 2, 2, 21, 78, s.TextAttr, s.TextAttr, 1);
    int row = 3;
    // The 19 lines take rows 3 to 21, so a line added to the list needs a look at the window's
    // size as well.
    for (const std::string& line : CommandHelpLines()) PutText(p, row++, 5, line, s.TextAttr);
    KeyPair k = GetKey(p);
    CloseWindow(p);
    // Esc becomes an empty pair, which CommandKeyHelpCommand takes as nothing to run.
    if (k.First == key::Esc) return {};
    return k;
}

Next CommandKeyHelpCommand(Program& p) {
    const KeyPair k = CommandKeyHelp(p);
    // Only function and cursor keys have First at 0 and a code in Second; other keys just close
    // the window. Alt-F1 pressed here opens the window again through the same dispatch.
    if (k.First == 0 && k.Second != 0) return DispatchCommand(p, k.Second);
    return Next::Stay;
}

}  // namespace vora
