/*
 * Runs the two printer dialogs and sends print jobs. Each dialog is a loop that builds its items
 * from the settings, opens a window, acts on one choice and closes the window, so a change shows
 * when the next round rebuilds it. SetPrinterStyles edits PrinterSetup through ToggleStyle and
 * opens PrinterSetupMenu on top of itself. PrintOnPrinter later turns that string into bytes, and
 * sets a note explaining the outcome when a job fails or goes without its codes.
 */
#include "config/printer_setup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/pick_file.h"
#include "config/printer_def.h"
#include "platform/files.h"
#include "platform/printer_device.h"
#include "program/program.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/pull_down.h"

namespace vora {
namespace {

// A note about the PrinterDef just read, shown in the menu's bottom frame
// until the menu is next rebuilt.
std::string LoadNote(const PrinterDefLoad& load) {
    // Found is also false when the file exists but could not be read.
    if (!load.Found) return " PrinterDef not found ";
    if (load.BadLines == 1) return " 1 line not read ";
    if (load.BadLines > 1) return " " + std::to_string(load.BadLines) + " lines not read ";
    return "";
}

std::vector<std::string> StyleItems(const Settings& s) {
    // The starting width is the length of "Setprinter", the last item.
    size_t longest = 10;
    for (int k = 1; k <= StyleCount; ++k) longest = std::max(longest, s.Styles.Name[static_cast<size_t>(k)].size());
    std::vector<std::string> items;
    for (int k = 1; k <= StyleCount; ++k) {
        std::string item = s.Styles.Name[static_cast<size_t>(k)];
        item.resize(longest + 5, ' ');
        // With a longest name of 12 the item is 17 wide and the state fills columns 14 to 16. "ON
        // " carries a blank so that both states are three characters and the items stay equally
        // long.
        item.replace(longest + 2, 3, s.Styles.On[static_cast<size_t>(k)] ? "ON " : "OFF");
        items.push_back(item);
    }
    items.emplace_back("Setprinter");
    return items;
}

}  // namespace

void PrinterSetupMenu(Program& p, MenuPlace place) {
    Settings& s = p.Settings;
    int last = 1;
    std::string note;
    for (;;) {
        const std::vector<std::string> items = {"Printer port: " + s.Printer, "Def. File : " + s.PrintDef};
        OpenPullDown(p, items, 8, 4, 40);
        // The title is drawn on the window just opened, then the note is cleared, so it lasts for
        // one round.
        if (!note.empty()) WinTitle(p, 5, s.TextAttr, note);
        note.clear();
        const int item = PullDownChoice(p, items, last, place).Item;
        if (item == 0) {
            CloseWindow(p);
            return;
        }
        if (item == 1) {
            std::string answer = s.Printer;
            MessageBox(p, "Printer port: ", answer, 6, BoxMode::Normal);
            if (!answer.empty()) s.Printer = WithoutQuotes(answer);
        } else {
            // ProgramDir goes by reference: if the user has to type another directory to get to
            // the file, that becomes the program directory.
            const std::string picked = PickFileInDirectory(p, "*.PRN", "VORA Directory: ", s.ProgramDir);
            if (!picked.empty()) note = LoadNote(LoadPrinterDef(p, picked));
        }
        CloseWindow(p);
    }
}

void SetPrinterStyles(Program& p, MenuPlace place) {
    Settings& s = p.Settings;
    // The flags may be out of step with PrinterSetup on entry, and ToggleStyle goes by the flag to
    // decide between adding and removing a code.
    RecomputeStyleStates(s);
    int last = 1;
    for (;;) {
        const std::vector<std::string> items = StyleItems(s);
        OpenPullDown(p, items, 7, 9, 31);
        const int item = PullDownChoice(p, items, last, place).Item;
        if (item == 0) {
            CloseWindow(p);
            return;
        }
        if (item <= StyleCount) {
            ToggleStyle(s, item);
        } else {
            // A new PrinterDef may give other codes: nothing of the old setup stays.
            PrinterSetupMenu(p, place);
            // Both are cleared together, even when the dialog was left without a change. A code
            // left behind with its flag off would be added a second time by the next toggle.
            s.PrinterSetup.clear();
            s.Styles.On.fill(false);
        }
        CloseWindow(p);
    }
}

std::string NotPrintedNote(const Settings& s, std::string_view device, std::string_view why) {
    std::string note = (platform::IsPrintDeviceName(device) ? "Not printed: " : "Not written: ") + std::string(why);
    if (device == s.Printer) note += ", PRINTER=" + s.Printer + " (Configure, Printer Setup)";
    if (const std::string route = platform::PrintRouteText(device); !route.empty()) note += ", " + route;
    return note;
}

std::string SetupFaultNote(std::string_view fault) {
    return "Not printed: " + std::string(fault) + ", switch the styles again in Setprinter, or mend it in VORA.CNF";
}

std::string WithoutCodesNote(std::string_view file, std::string_view fault) {
    return std::string(file) + " was written without printer codes: " + std::string(fault);
}

bool PrintOnPrinter(Program& p, std::string_view body) {
    Settings& s = p.Settings;
    const PrinterCodes codes = BuildPrinterCodes(s);
    std::string error;
    // A fault stops the job before a byte is sent, but only for a print device; for a plain file
    // the job goes on with Start holding just the carriage return.
    if (!codes.SetupFault.empty() && platform::IsPrintDeviceName(s.Printer)) {
        NoteForNextKey(p, SetupFaultNote(codes.SetupFault));
    } else {
        if (platform::SendPrintJob(s.Printer, codes.Start + std::string(body), error)) {
            // A plain file takes the job without the codes.
            if (!codes.SetupFault.empty()) NoteForNextKey(p, WithoutCodesNote(s.Printer, codes.SetupFault));
            return true;
        }
        NoteForNextKey(p, NotPrintedNote(s, s.Printer, error));
    }
    // Both failures meet here with their note already set, so it is in place while the message
    // waits. The answer is not used.
    p.Console->Bell();
    std::string answer;
    MessageBox(p, "Device Not Ready or Output Error", answer, 0, BoxMode::Normal);
    return false;
}

}  // namespace vora
