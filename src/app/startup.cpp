#include "app/startup.h"

#include <algorithm>
#include <cctype>

#include "app/control.h"
#include "app/opening_menu.h"
#include "app/program.h"
#include "datafile/record_file.h"
#include "datafile/screen_file.h"
#include "entry/data_entry.h"
#include "platform/files.h"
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
    s.VideoMode = GetVideoMode(p);
    s.VideoSegment = s.DisplayType > 0 ? 0xB800 : 0xB000;
    InitWindowing(p);
    CloseAllFiles(p);
    // Host directory names keep their case: upper-casing a Unix path would lose it.
    s.ProgramDir = WithSeparator(platform::CurrentDirectory());
    if (s.PrintDef.empty()) s.PrintDef = "GENERIC.PRN";
    s.TextAttr = MakeAttr(s.Palette[1], s.Palette[2]);
    s.HighlightAttr = MakeAttr(s.Palette[4], s.Palette[5]);
    s.DataAttr = MakeAttr(s.Palette[6], s.Palette[7]);
    OpenWindow(p, 1, 1, 25, 80, s.TextAttr, s.TextAttr, 0);
    s.StartDir = s.ProgramDir;
    if (s.DataDir.empty() || !platform::ChangeDirectory(s.DataDir)) s.DataDir = platform::CurrentDirectory();
    s.DataDir = WithSeparator(s.DataDir);
    if (s.FormsDir.empty()) s.FormsDir = s.DataDir;
    if (s.ActionDir.empty()) s.ActionDir = s.DataDir;
    // "A:\" is the save directory only where a drive A is mapped; else the data directory.
    if (s.SaveDir.empty()) {
        bool driveA = false;
        for (const platform::Drive& d : platform::DriveTable()) driveA = driveA || d.letter == 'A';
        s.SaveDir = driveA ? "A:\\" : s.DataDir;
    }
    s.FormsDir = WithSeparator(s.FormsDir);
    s.ActionDir = WithSeparator(s.ActionDir);
    if (s.SaveDir.back() != '\\') s.SaveDir = WithSeparator(s.SaveDir);
}

void CloseAllFiles(Program& p) { CloseRecordFile(p); }

void OpenDatafile(Program& p) {
    Settings& s = p.settings;
    if (s.DatafileName.empty()) ReturnToOpeningMenu();
    p.records = RecordState{};
    if (!platform::IsRegularFile(s.DatafileName + ".SCR")) ReturnToOpeningMenu();
    LoadScreenFile(p);
    p.entry.LastAnswer = "\r";
    if (p.fields.RecordLength <= 0) {
        // Records of no bytes cannot be counted or told apart.
        std::string answer;
        MessageBox(p, " Every field has width 0 - datafile cannot be opened ", answer, 0, 0);
        ReturnToOpeningMenu();
    }
    OpenRecordFile(p);
    DataEntryScreen(p);
}

void RunProgram(Program& p, const std::string& argument) {
    StartUp(p);
    std::string arg = argument;
    while (!arg.empty() && arg.front() == ' ') arg.erase(0, 1);
    arg = Upper(arg);
    bool openDirect = false;
    if (!arg.empty() && !p.console->KeyWaiting()) {
        if (arg.find(".ACT") != std::string::npos) {
            p.settings.PendingDatafile = arg.substr(0, arg.find('.'));
        } else {
            p.settings.DatafileName = arg;
            openDirect = true;
        }
    }
    for (;;) {
        try {
            if (openDirect) {
                openDirect = false;
                OpenDatafile(p);
            }
            OpeningMenu(p);
            break;
        } catch (const NonLocalExit& e) {
            if (e.where == ResumeAt::ProgramEnd) break;
        }
    }
    platform::ChangeDirectory(p.settings.StartDir);
    while (p.screen.depth > 0) CloseWindow(p);
}

PullDownPlace PlacePullDown(const std::string* items, int count, int centre) {
    int longest = 0;
    for (int i = 0; i < count; ++i) longest = std::max(longest, static_cast<int>(items[i].size()));
    int left = centre - longest / 2;
    int width = longest + 4;
    while (left + width > 79) --left;
    if (left < 2) left = 2;
    return {left, width};
}

}  // namespace vora
