#include "app/startup.h"

#include <algorithm>
#include <cctype>

#include "app/opening_menu.h"
#include "app/program.h"
#include "config/colours.h"
#include "config/config_file.h"
#include "config/directories.h"
#include "config/printer_def.h"
#include "datafile/design_switch.h"
#include "datafile/record_file.h"
#include "datafile/screen_file.h"
#include "entry/data_entry.h"
#include "interchange/import_into.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "reports/report_def.h"
#include "ui/message_box.h"

namespace vora {
namespace {

std::string WithSeparator(std::string dir) {
    if (dir.empty() || (dir.back() != '/' && dir.back() != '\\')) dir += '/';
    return dir;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

void StartUp(Program& p) {
    Settings& s = p.settings;
    s.DisplayType = DetectDisplay(p);
    InitWindowing(p);
    CloseAllFiles(p);
    // Host directory names keep their case: upper-casing a Unix path would lose it.
    s.ProgramDir = WithSeparator(platform::CurrentDirectory());
    LoadConfig(p);
    if (s.PrintDef.empty()) s.PrintDef = "GENERIC.PRN";
    LoadPrinterDef(p, s.PrintDef);
    ApplyColours(p);
    OpenWindow(p, 1, 1, 25, 80, s.TextAttr, s.TextAttr, 0);
    s.StartDir = s.ProgramDir;
    EnterDataDirectory(p, "New Data Directory: ");
    SettleDirectorySettings(p);
}

void CloseAllFiles(Program& p) { CloseRecordFile(p); }

bool OpenDatafile(Program& p) {
    Settings& s = p.settings;
    if (s.DatafileName.empty()) return false;
    p.records = RecordState{};
    p.search = SearchState{};  // the query belongs to the datafile
    ResetReportDefinition(p.report);
    CancelImport(p);
    // A new datafile whose switch was cut off has no ScreenFile until it is
    // finished, which loading the ScreenFile does.
    if (!platform::IsRegularFile(s.DatafileName + ".SCR") && !platform::PathExists(SwitchMarkerPath(s.DatafileName)))
        return false;
    if (!LoadScreenFile(p)) return false;
    p.entry.LastAnswer = "\r";
    p.calc.Autocalc = false;
    if (p.fields.RecordLength <= 0) {
        // Records of no bytes cannot be counted or told apart.
        std::string answer;
        MessageBox(p, " Every field has width 0 - datafile cannot be opened ", answer, 0, BoxMode::Normal);
        return false;
    }
    try {
        OpenRecordFile(p);
    } catch (const platform::IoError&) {
        // A RecordFile that cannot be opened or counted leaves the datafile closed.
        return false;
    }
    return true;
}

Next RunDatafiles(Program& p) {
    for (;;) {
        if (!OpenDatafile(p)) return Next::OpeningMenu;
        const Next next = DataEntryScreen(p);
        if (next != Next::OpenOther) return next;
        CloseAllFiles(p);
    }
}

bool RunProgram(Program& p, const std::string& argument) {
    StartUp(p);
    std::string arg = argument;
    while (!arg.empty() && arg.front() == ' ') arg.erase(0, 1);
    arg = Upper(arg);
    Next next = Next::OpeningMenu;
    if (!arg.empty() && !p.console->KeyWaiting()) {
        if (arg.find(".ACT") != std::string::npos) {
            p.settings.PendingDatafile = arg.substr(0, arg.find('.'));
        } else {
            p.settings.DatafileName = arg;
            next = Next::OpenOther;
        }
    }
    try {
        while (next != Next::EndProgram) {
            try {
                next = next == Next::OpenOther ? RunDatafiles(p) : OpeningMenu(p);
            } catch (const platform::IoError&) {
                // A file failure outside the guarded operations: say so, close
                // everything and go back to the opening menu.
                while (p.screen.depth > 1) CloseWindow(p);
                CloseAllFiles(p);
                std::string answer;
                MessageBox(p, " Disk/File Error ", answer, 0, BoxMode::Normal);
                next = Next::OpeningMenu;
            }
        }
    } catch (const platform::ScriptEnded&) {
        // The keys ran out: the program stops where it stands, its last
        // screen kept for the final write.
        return false;
    }
    CloseAllFiles(p);
    platform::ChangeDirectory(p.settings.StartDir);
    while (p.screen.depth > 0) CloseWindow(p);
    return true;
}

}  // namespace vora
