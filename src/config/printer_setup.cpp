/*
 * Runs the two printer menus and sends finished jobs to the configured printer. Each menu rebuilds
 * its items from the settings on every round, so a change shows at once, and closes its window
 * before opening the next. The styles menu can open the setup menu on top of itself, and what both
 * leave in the settings is turned into the start bytes when a job is printed.
 */
#include "config/printer_setup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/program.h"
#include "config/config_file.h"
#include "config/pick_file.h"
#include "config/printer_def.h"
#include "platform/files.h"
#include "platform/printer_device.h"
#include "ui/message_box.h"
#include "ui/pull_down.h"

namespace vora {
namespace {

// A note about the PrinterDef just read, shown in the menu's bottom frame
// until the menu is next rebuilt.
std::string LoadNote(const PrinterDefLoad& load) {
    if (!load.found) return " PrinterDef not found ";
    if (load.badLines == 1) return " 1 line not read ";
    if (load.badLines > 1) return " " + std::to_string(load.badLines) + " lines not read ";
    return "";
}

// One width serves all styles so the states line up: with the longest name at 10 or less, an item
// has 15 characters and its state fills the last three.
std::vector<std::string> StyleItems(const Settings& s) {
    size_t longest = 10;
    for (int k = 1; k <= kStyleCount; ++k) longest = std::max(longest, s.Styles.name[static_cast<size_t>(k)].size());
    std::vector<std::string> items;
    for (int k = 1; k <= kStyleCount; ++k) {
        std::string item = s.Styles.name[static_cast<size_t>(k)];
        item.resize(longest + 5, ' ');
        item.replace(longest + 2, 3, s.Styles.on[static_cast<size_t>(k)] ? "ON " : "OFF");
        items.push_back(item);
    }
    items.emplace_back("Setprinter");
    return items;
}

}  // namespace

void PrinterSetupMenu(Program& p) {
    Settings& s = p.settings;
    int last = 1;
    std::string note;
    for (;;) {
        const std::vector<std::string> items = {"Printer port: " + s.Printer, "Def. File : " + s.PrintDef};
        OpenPullDown(p, items, 8, 4, 40);
        if (!note.empty()) WinTitle(p, 5, s.TextAttr, note);
        note.clear();
        const int item = PullDownChoice(p, items, last);
        if (item == 0) {
            CloseWindow(p);
            return;
        }
        if (item == 1) {
            std::string answer = s.Printer;
            MessageBox(p, "Printer port: ", answer, 6, BoxMode::Normal);
            if (!answer.empty()) s.Printer = WithoutQuotes(answer);
        } else {
            // The directory entered for picking is written back to ProgramDir, so a different one
            // typed at the prompt stays in force.
            const std::string picked = PickFileInDirectory(p, "*.PRN", "VORA Directory: ", s.ProgramDir);
            if (!picked.empty()) note = LoadNote(LoadPrinterDef(p, picked));
        }
        CloseWindow(p);
    }
}

void SetPrinterStyles(Program& p) {
    Settings& s = p.settings;
    // The setup string may have changed since the flags were last set, and toggling relies on
    // them.
    RecomputeStyleStates(s);
    int last = 1;
    for (;;) {
        const std::vector<std::string> items = StyleItems(s);
        OpenPullDown(p, items, 7, 9, 31);
        const int item = PullDownChoice(p, items, last);
        if (item == 0) {
            CloseWindow(p);
            return;
        }
        // Items 1 to 6 are the styles in table order; the seventh is "Setprinter".
        if (item <= kStyleCount) {
            ToggleStyle(s, item);
        } else {
            // A new PrinterDef may give other codes: nothing of the old setup stays.
            PrinterSetupMenu(p);
            // Also reached when the menu was left without loading a file. String and flags are
            // cleared together, since a flag left on would make the next toggle remove instead of
            // add.
            s.PrinterSetup.clear();
            s.Styles.on.fill(false);
        }
        CloseWindow(p);
    }
}

bool PrintOnPrinter(Program& p, std::string_view body) {
    Settings& s = p.settings;
    PrinterCodes codes;
    std::string error;
    bool printed = BuildPrinterCodes(s, codes, error);
    // Codes that do not parse skip the sending, so the device gets nothing. Otherwise start bytes
    // and body go out as one job.
    if (printed) {
        std::string job = codes.start;
        job += body;
        printed = platform::SendPrintJob(s.Printer, job, error);
    }
    if (printed) return true;
    p.console->Bell();
    std::string answer;
    MessageBox(p, "Device Not Ready or Output Error", answer, 0, BoxMode::Normal);
    return false;
}

}  // namespace vora
