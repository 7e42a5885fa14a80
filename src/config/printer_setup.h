// The printer dialogs: "Printer Setup" (the port and the PrinterDef) and
// "Setprinter" (the six print styles), and sending a job to the printer.
#pragma once

#include <string>
#include <string_view>

#include "ui/menus.h"

namespace vora {

struct Program;
struct Settings;

// The Printer Setup dialog: "Printer port: " and "Def. File : ", shown again
// after each entry until Esc. Under a menu bar, Left and Right leave it as Esc does.
void PrinterSetupMenu(Program& p, MenuPlace place = MenuPlace::Alone);

// The "Setprinter" dialog: the styles with their "ON "/"OFF" states, which
// switch PRINTERSETUP's codes in and out, and "Setprinter" for the Printer
// Setup dialog (after which every style is off). Shown again until Esc.
void SetPrinterStyles(Program& p, MenuPlace place = MenuPlace::Alone);

// The note beside the message of a job that was not printed to `device`:
// the cause (`why`: the device's or the spooler's own words), where the
// printer is set (PRINTER, when `device` is that setting) and where the
// device goes (VORA_LPTn and the like, and how to choose another printer).
std::string NotPrintedNote(const Settings& s, std::string_view device, std::string_view why);

// The same for a PRINTERSETUP that is not a code string (`fault`, from
// BuildPrinterCodes): how to mend it.
std::string SetupFaultNote(std::string_view fault);

// The note for a plain file that took a job without the printer codes,
// because PRINTERSETUP is not a code string.
std::string WithoutCodesNote(std::string_view file, std::string_view fault);

// One whole print job to the PRINTER setting: the start sequence
// (BuildPrinterCodes), then `body`, byte for byte. When the job cannot be
// printed (codes that are not numbers, a missing or refusing printer, a
// failing spooler) the bell sounds and "Device Not Ready or Output Error"
// waits for a key, with the note that says why; false then. Whatever
// reached the device stays there.
bool PrintOnPrinter(Program& p, std::string_view body);

}  // namespace vora
