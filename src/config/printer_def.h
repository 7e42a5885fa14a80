// Printer control codes: code strings such as "27/15/", the PrinterDef file
// that names the six print styles and gives their codes, the PRINTERSETUP
// string the styles switched on make up, and the bytes a print job starts
// and ends with.
#pragma once

#include <string>
#include <string_view>

namespace vora::platform {
struct DirectoryListings;
}

namespace vora {

struct Program;
struct Settings;
struct PrintStyles;

constexpr int StyleCount = 6;
constexpr std::string_view DefaultEndPrint = "12/27/64/";  // form feed, printer reset
constexpr size_t MaxStyleName = 40;                         // longer PrinterDef names are cut

// The bytes of a code string: decimal values 0 to 255, each followed by one
// separator (any character but a digit or a letter; "/" is what the program
// writes, and the last may be left off); blanks around a value are ignored.
// An empty string gives no bytes. Anything else (a letter, a missing value,
// a value above 255) gives false and no bytes, so that a hand-written
// mistake never reaches the printer as stray bytes.
bool CodeStringBytes(std::string_view codes, std::string& bytes);

// `bytes` written as a code string, every value followed by "/".
std::string CodeStringOf(std::string_view bytes);

// Applies a PrinterDef text to `styles`: line k (1 to 6) is "name=codes" for
// style k; lines after the sixth are ignored. CR LF or LF line ends, with or
// without a last one, read the same; a DOS end byte ends the text; UTF-8 is
// turned into code page 437. A line with a name and valid codes replaces the
// style (its codes rewritten with "/"); a blank line leaves the style as it
// was; any other line (no "=", no name, codes that are not numbers) also
// leaves it and is counted. Returns the count.
int ReadPrinterDefText(PrintStyles& styles, std::string_view text);

struct PrinterDefLoad {
    bool Found = false;  // the file existed and was read
    int BadLines = 0;    // lines that were not taken (see ReadPrinterDefText)
};

// Resets the style table to its built-in values; if `file` exists (a name
// without a directory is looked for in the program directory), PRINTDEF
// becomes `file` and its lines are read. A missing file keeps PRINTDEF.
// With `listings` the directory is read once for this and the other
// look-ups of the start.
PrinterDefLoad LoadPrinterDef(Program& p, std::string_view file, platform::DirectoryListings* listings = nullptr);

// Whether `code` occurs in `setup` at the start of a value (at the start of
// the string or after a separator), so that "7/15/" is not found inside
// "27/15/". An empty code never occurs.
bool CodeOccursIn(std::string_view setup, std::string_view code);

// Removes every occurrence (as CodeOccursIn finds them) of `code`.
void RemoveCode(std::string& setup, std::string_view code);

// Each style is on when its code occurs in PRINTERSETUP.
void RecomputeStyleStates(Settings& s);

// Switches style `entry` (1 to 6) off, removing its code everywhere, or on:
// style 1 (Align) puts its code first, the others append theirs. A style
// without codes only changes its shown state.
void ToggleStyle(Settings& s, int entry);

// What a print job sends first and could send last.
struct PrinterCodes {
    std::string Start;  // the PRINTERSETUP bytes and a carriage return
    std::string End;    // the ENDPRINT bytes
    // Set when PRINTERSETUP is not a code string, naming the setting and its
    // value; `start` is then the carriage return alone.
    std::string SetupFault;
};

// Called at the start of every print job. An empty ENDPRINT becomes
// "12/27/64/" first. A PRINTERSETUP that is not a code string gives no codes
// and `setupFault`: a job for a printer is refused then, a file is written
// without them. An ENDPRINT that is not a code string gives no end bytes and
// stops nothing.
//
// Jobs do not send `end`: a report and a form already end with a form feed,
// and ENDPRINT's own form feed would eject a blank page after every job.
PrinterCodes BuildPrinterCodes(Settings& s);

}  // namespace vora
