// The printer dialogs: "Printer Setup" (the port and the PrinterDef) and
// "Setprinter" (the six print styles), and sending a job to the printer.
#pragma once

#include <string_view>

namespace vora {

struct Program;

// The Printer Setup dialog: "Printer port: " and "Def. File : ", shown again
// after each entry until Esc.
void PrinterSetupMenu(Program& p);

// The "Setprinter" dialog: the styles with their "ON "/"OFF" states, which
// switch PRINTERSETUP's codes in and out, and "Setprinter" for the Printer
// Setup dialog (after which every style is off). Shown again until Esc.
void SetPrinterStyles(Program& p);

// One whole print job to the PRINTER setting: the start sequence
// (BuildPrinterCodes), then `body`, byte for byte. When the job cannot be
// printed (codes that are not numbers, a missing or refusing printer, a
// failing spooler) the bell sounds and "Device Not Ready or Output Error"
// waits for a key; false then. Whatever reached the device stays there.
bool PrintOnPrinter(Program& p, std::string_view body);

}  // namespace vora
