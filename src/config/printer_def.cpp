/*
 * Turns printer codes between decimal text and bytes, and keeps the style table and the
 * PrinterSetup string in step. A PrinterDef is decoded, split into lines and stored in the
 * "27/15/" form; the style functions then search and edit PrinterSetup as text in that same form,
 * and BuildPrinterCodes turns it into bytes for a job. The On flags are a second record of what
 * PrinterSetup holds, so code that changes one has to update the other.
 */
#include "config/printer_def.h"

#include "platform/files.h"
#include "platform/text_encoding.h"
#include "program/program.h"

namespace vora {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// ASCII punctuation: what may stand between two values.
bool IsSeparator(char c) { return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
                                  (c >= '{' && c <= '~'); }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

bool CodeStringBytes(std::string_view codes, std::string& bytes) {
    bytes.clear();
    // Bytes collect here and move to the caller at the end, so a fault halfway leaves no partial
    // sequence behind.
    std::string out;
    size_t i = 0;
    const size_t n = codes.size();
    auto skipBlanks = [&] {
        while (i < n && IsBlank(codes[i])) ++i;
    };
    for (;;) {
        skipBlanks();
        if (i == n) break;
        if (!IsDigit(codes[i])) return false;  // a letter, or a separator with no value before it
        int value = 0;
        while (i < n && IsDigit(codes[i])) {
            value = value * 10 + (codes[i++] - '0');
            // Tested after each digit: the value is at most 255 before the next one, so it cannot
            // pass 2559 and a long run of digits cannot overflow.
            if (value > 255) return false;
        }
        out += static_cast<char>(value);
        skipBlanks();
        if (i == n) break;
        // "27 15" goes straight on to the next value here, while "27 / 15" takes the slash below.
        // In "27//15" the second slash meets the digit test at the top of the loop and fails.
        if (IsDigit(codes[i])) continue;  // blanks were the separator
        if (!IsSeparator(codes[i])) return false;
        ++i;
    }
    bytes = std::move(out);
    return true;
}

std::string CodeStringOf(std::string_view bytes) {
    std::string codes;
    // Where char is signed, byte 200 would be written as "-56" without the cast.
    for (char c : bytes) codes += std::to_string(static_cast<unsigned char>(c)) + "/";
    return codes;
}

int ReadPrinterDefText(PrintStyles& styles, std::string_view raw) {
    // The text is cut at the end byte before decoding, so whatever follows that byte has no part
    // in how the text is decoded.
    const std::string text = platform::DecodeForeignText(raw.substr(0, raw.find('\x1A'))).Cp437;
    std::string_view rest = text;
    int bad = 0;
    // k counts blank and refused lines too, so the fourth line belongs to style 4 whatever became
    // of the lines before it.
    for (int k = 1; k <= StyleCount && !rest.empty(); ++k) {
        const size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        rest = lf == std::string_view::npos ? std::string_view{} : rest.substr(lf + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = Trim(line);
        if (line.empty()) continue;
        const size_t eq = line.find('=');
        std::string bytes;
        if (eq == std::string_view::npos || Trim(line.substr(0, eq)).empty() ||
            !CodeStringBytes(line.substr(eq + 1), bytes)) {
            ++bad;
            continue;
        }
        // Cut, then trimmed again: a blank at the cut would end the name.
        styles.Name[static_cast<size_t>(k)] = std::string(Trim(Trim(line.substr(0, eq)).substr(0, MaxStyleName)));
        // Rewriting "27,15" as "27/15/" matters because CodeOccursIn and RemoveCode compare text,
        // not byte values.
        styles.Code[static_cast<size_t>(k)] = CodeStringOf(bytes);
    }
    return bad;
}

PrinterDefLoad LoadPrinterDef(Program& p, std::string_view file, platform::DirectoryListings* listings) {
    Settings& s = p.Settings;
    // This replaces the On flags as well, so they need not match PrinterSetup until
    // RecomputeStyleStates runs or both are cleared.
    s.Styles = PrintStyles{};
    PrinterDefLoad result;
    if (file.empty()) return result;
    const bool hasDirectory = file.find_first_of("/\\:") != std::string_view::npos;
    // Plain joining relies on ProgramDir ending in a separator.
    const std::string path = hasDirectory ? std::string(file) : s.ProgramDir + std::string(file);
    if (!platform::IsRegularFile(path, listings)) return result;
    const auto text = platform::ReadWholeFile(path);
    if (!text) return result;
    result.Found = true;
    s.PrintDef = std::string(file);
    result.BadLines = ReadPrinterDefText(s.Styles, *text);
    return result;
}

bool CodeOccursIn(std::string_view setup, std::string_view code) {
    if (code.empty()) return false;
    // With setup "27/15/7/15/" and code "7/15/", the match at 1 follows the digit 2 and is passed
    // over; the one at 6 follows a slash and counts.
    for (size_t pos = setup.find(code); pos != std::string_view::npos; pos = setup.find(code, pos + 1))
        if (pos == 0 || !IsDigit(setup[pos - 1])) return true;
    return false;
}

void RemoveCode(std::string& setup, std::string_view code) {
    if (code.empty()) return;
    size_t pos = 0;
    while ((pos = setup.find(code, pos)) != std::string::npos) {
        if (pos == 0 || !IsDigit(setup[pos - 1])) {
            setup.erase(pos, code.size());
            // Removing "27/15/" from "27/27/15/15/" leaves "27/15/", which a search going on from
            // the old position would miss. The loop still ends, since each removal shortens the
            // string.
            pos = 0;  // what closes up may form another occurrence
        } else {
            ++pos;
        }
    }
}

void RecomputeStyleStates(Settings& s) {
    for (int k = 1; k <= StyleCount; ++k)
        s.Styles.On[static_cast<size_t>(k)] = CodeOccursIn(s.PrinterSetup, s.Styles.Code[static_cast<size_t>(k)]);
}

void ToggleStyle(Settings& s, int entry) {
    if (entry < 1 || entry > StyleCount) return;
    const size_t k = static_cast<size_t>(entry);
    const std::string& code = s.Styles.Code[k];
    if (s.Styles.On[k]) {
        s.Styles.On[k] = false;
        RemoveCode(s.PrinterSetup, code);
    } else {
        s.Styles.On[k] = true;
        std::string& setup = s.PrinterSetup;
        if (entry == 1) {
            // "Typed setup" and the codes already there follow the new one, which ends in "/" and
            // so cannot run into them.
            setup = code + setup;
        } else {
            // A typed setup may leave off its last separator; the code must not join its last value.
            if (!code.empty() && !setup.empty() && IsDigit(setup.back())) setup += '/';
            // With setup "27/15" and code "18/", the added slash gives "27/15/18/"; without it
            // "27/1518/" would be refused as a value above 255.
            setup += code;
        }
    }
}

PrinterCodes BuildPrinterCodes(Settings& s) {
    // The default is stored in the setting itself, not just used for this job, which is why the
    // settings are not const here.
    if (s.EndPrint.empty()) s.EndPrint = std::string(DefaultEndPrint);
    PrinterCodes codes;
    std::string start;
    if (!CodeStringBytes(s.PrinterSetup, start)) codes.SetupFault = "PRINTERSETUP=" + s.PrinterSetup + " is not a code string";
    codes.Start = start + "\r";
    CodeStringBytes(s.EndPrint, codes.End);
    return codes;
}

}  // namespace vora
