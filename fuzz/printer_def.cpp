// Any text as a PrinterDef: at most its six lines are counted as not read,
// the styles it gives have names and code strings in the form the program
// writes, writing those styles as a PrinterDef reads back as the same
// styles with nothing refused, and the Setprinter dialog shows and switches
// them without PRINTERSETUP ever stopping being a code string.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/printer_def.h"
#include "config/printer_setup.h"
#include "fuzz_input.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "program/program.h"
#include "ui/keys.h"

namespace {

using vora::fuzz::FuzzInput;

bool SameStyles(const vora::PrintStyles& a, const vora::PrintStyles& b) {
    for (size_t k = 1; k <= vora::StyleCount; ++k)
        if (a.Name[k] != b.Name[k] || a.Code[k] != b.Code[k]) return false;
    return true;
}

// The styles as PrinterDef lines; UTF-8 with a byte-order mark, so that a
// name's code page 437 characters are read back as themselves.
std::string PrinterDefOf(const vora::PrintStyles& s) {
    std::string text = "\xEF\xBB\xBF";
    for (int k = 1; k <= vora::StyleCount; ++k)
        text += vora::platform::Cp437ToUtf8(s.Name[static_cast<size_t>(k)]) + "=" + s.Code[static_cast<size_t>(k)] +
                "\r\n";
    return text;
}

// Keys for the dialog: moves, choices and Esc, ending in Esc.
std::vector<vora::platform::ScriptStep> DialogKeys(FuzzInput& in) {
    static const vora::KeyPair Keys[] = {vora::Ext(vora::key::Down), vora::Ext(vora::key::Up),
                                          vora::Char(vora::key::Enter), vora::Ext(vora::key::Home),
                                          vora::Ext(vora::key::End), vora::Char('O')};
    std::vector<vora::platform::ScriptStep> steps;
    for (int n = in.Int(0, 12); n > 0; --n) steps.push_back({.Key = Keys[in.Byte() % 6]});
    steps.push_back({.Key = vora::Char(vora::key::Esc)});
    return steps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    std::vector<vora::platform::ScriptStep> keys = DialogKeys(in);
    const std::string_view text = in.Rest();
    vora::PrintStyles styles;
    const int bad = vora::ReadPrinterDefText(styles, text);
    FUZZ_CHECK(bad >= 0 && bad <= vora::StyleCount);
    bool written = true;  // names the round trip can carry
    for (int k = 1; k <= vora::StyleCount; ++k) {
        const std::string& name = styles.Name[static_cast<size_t>(k)];
        const std::string& code = styles.Code[static_cast<size_t>(k)];
        FUZZ_CHECK(!name.empty() && name.size() <= vora::MaxStyleName);
        FUZZ_CHECK(name.find_first_of("=\n\x1A") == std::string::npos);  // a lone CR ends no line
        std::string bytes;
        FUZZ_CHECK(vora::CodeStringBytes(code, bytes) && vora::CodeStringOf(bytes) == code);
        if (name.find('\0') != std::string::npos) written = false;  // a NUL reads back as a blank
    }
    if (written) {
        vora::PrintStyles back;
        back.Name.fill("x");
        back.Code.fill("1/");
        FUZZ_CHECK(vora::ReadPrinterDefText(back, PrinterDefOf(styles)) == 0);
        FUZZ_CHECK(SameStyles(back, styles));
    }

    vora::platform::HeadlessConsole console(std::move(keys), nullptr, nullptr, false);
    vora::Program p(console);
    p.Settings.Styles = styles;
    // "Setprinter" may walk the file picker elsewhere; the run's own paths are relative.
    const std::string cwd = vora::platform::CurrentDirectory();
    try {
        vora::SetPrinterStyles(p);
    } catch (const vora::platform::ScriptEnded&) {
    }
    FUZZ_CHECK(vora::platform::ChangeDirectory(cwd));
    FUZZ_CHECK(vora::BuildPrinterCodes(p.Settings).SetupFault.empty());
    return 0;
}
