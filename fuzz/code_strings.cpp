// Any text as a code string, and styles switched on and off: what a code
// string gives is written back as the same bytes; switching styles keeps a
// PRINTERSETUP that is a code string one, a style switched on is found in
// it and one switched off is not.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/printer_def.h"
#include "fuzz_input.h"
#include "program/settings.h"

namespace {

using vora::fuzz::FuzzInput;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const std::string typed = in.String(40);
    std::string bytes;
    if (vora::CodeStringBytes(typed, bytes)) {
        FUZZ_CHECK(bytes.size() <= typed.size());
        std::string again;
        FUZZ_CHECK(vora::CodeStringBytes(vora::CodeStringOf(bytes), again) && again == bytes);
    } else {
        FUZZ_CHECK(bytes.empty());
    }

    vora::Settings s;
    for (int k = 1; k <= vora::StyleCount; ++k)
        if (in.Bool()) s.Styles.Code[static_cast<size_t>(k)] = vora::CodeStringOf(in.String(3));
    s.PrinterSetup = in.Bool() ? typed : vora::CodeStringOf(in.String(6));
    s.EndPrint = in.Bool() ? "" : vora::CodeStringOf(in.String(4));
    vora::RecomputeStyleStates(s);
    std::string start;
    const bool valid = vora::CodeStringBytes(s.PrinterSetup, start);
    for (int n = in.Int(0, 12); n > 0; --n) {
        const int k = in.Int(1, vora::StyleCount);
        const std::string& code = s.Styles.Code[static_cast<size_t>(k)];
        vora::ToggleStyle(s, k);
        if (s.Styles.On[static_cast<size_t>(k)]) FUZZ_CHECK(code.empty() || vora::CodeOccursIn(s.PrinterSetup, code));
        else FUZZ_CHECK(!vora::CodeOccursIn(s.PrinterSetup, code));
        if (valid) FUZZ_CHECK(vora::CodeStringBytes(s.PrinterSetup, start));
    }
    const vora::PrinterCodes codes = vora::BuildPrinterCodes(s);
    // Whatever the setup, a job starts with a carriage return; only a setup
    // that is a code string puts codes before it.
    FUZZ_CHECK(!codes.Start.empty() && codes.Start.back() == '\r');
    FUZZ_CHECK(codes.SetupFault.empty() == vora::CodeStringBytes(s.PrinterSetup, start));
    if (!codes.SetupFault.empty()) FUZZ_CHECK(codes.Start == "\r");
    return 0;
}
