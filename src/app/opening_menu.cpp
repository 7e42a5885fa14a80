#include "app/opening_menu.h"

#include "app/startup.h"
#include "config/directories.h"
#include "config/pick_file.h"
#include "config/settings_menu.h"
#include "designer/designer.h"
#include "entry/actionfile.h"
#include "interchange/import_new.h"
#include "platform/files.h"
#include "program/program.h"
#include "ui/file_picker.h"
#include "ui/file_services.h"
#include "ui/menus.h"
#include "ui/pull_down.h"

namespace vora {
namespace {

enum BarItem { Datafiles = 1, Actionfiles, Configure, Exit };
enum DatafileItem { Open = 1, Create, Modify, Rename, Import };
enum ActionItem { Execute = 1, CreateAction };

// What the bar does once a pull-down has been left.
enum class AfterPullDown {
    Bar,         // back to the menu bar
    Redraw,      // the opening box drawn afresh
    TopOfLoop,   // the top of the loop: files closed, a pending datafile opened
    Open,        // open the datafile DatafileName names
    Exit,        // end the program
};

// The positions the pull-downs start from while the opening box stays open.
struct MenuPositions {
    int Datafiles = 0, Actionfiles = 0, Configure = 0;
};

void CloseMenuWindows(Program& p) {
    // The pull-down and the opening box; the base window stays.
    while (p.Screen.Depth > 1) CloseWindow(p);
}

// Takes the datafile that an actionfile or the command line left pending as
// the one to open. False when none is pending.
bool TakePendingDatafile(Program& p) {
    Settings& s = p.Settings;
    if (s.PendingDatafile.empty()) return false;
    s.DatafileName = s.PendingDatafile;
    s.PendingDatafile.clear();
    const PathParts parts = SplitPath(s.DatafileName);
    if (!parts.Directory.empty()) {
        std::string dir = parts.Directory;
        // The name is then relative to the directory just entered.
        if (EnterDirectorySetting(p, "Data directory:", dir, false)) {
            s.DataDir = dir;
            s.DatafileName = parts.Base;
        }
    }
    return true;
}

// The file picker over "*.SCR": the chosen datafile's base name, its
// directory made current; "" when nothing was chosen.
std::string ChooseDatafile(Program& p) {
    const std::string path = PickDatafile(p);
    const PathParts parts = SplitPath(path);
    if (parts.Base.find_first_not_of('\0') == std::string::npos) return "";
    if (!parts.Directory.empty()) {
        std::string dir = parts.Directory;
        if (!ChangeDirectory(p, " Data Directory: ", dir)) return "";
    }
    return parts.Base;
}

// Each pull-down tells the bar how it was left, so that Left and Right walk on.
AfterPullDown DatafilesPullDown(Program& p, int& last, MenuBarWidget& bar) {
    static const std::vector<std::string> items = {"Open", "Create", "Modify", "Rename", "Import"};
    OpenPullDown(p, items, 4, 7, 15);
    for (;;) {
        const MenuOutcome choice = PullDownChoice(p, items, last, MenuPlace::UnderBar);
        const int item = choice.Item;
        if (!choice.chosen()) {
            bar.PullDownEnded(choice);
            break;
        }
        if (item == Create) {
            CreateDatafile(p);
            p.Settings.DatafileName.clear();
            return AfterPullDown::Redraw;
        }
        if (item == Import) {
            if (ImportNewDatafile(p) != Next::OpenOther) continue;
            CloseMenuWindows(p);
            return AfterPullDown::Open;
        }
        const std::string base = ChooseDatafile(p);
        if (base.empty()) continue;
        if (item == Open) {
            CloseMenuWindows(p);
            p.Settings.DatafileName = base;
            return AfterPullDown::Open;
        }
        if (item == Modify) {
            ModifyDatafile(p, base + ".SCR");
            p.Settings.DatafileName.clear();
            return AfterPullDown::Redraw;
        }
        RenameDatafile(p, base);
    }
    CloseWindow(p);
    return AfterPullDown::Bar;
}

AfterPullDown ActionfilesPullDown(Program& p, int& last, MenuBarWidget& bar) {
    static const std::vector<std::string> items = {"Execute", "Create"};
    OpenPullDown(p, items, 4, 4, 28);
    for (;;) {
        const MenuOutcome choice = PullDownChoice(p, items, last, MenuPlace::UnderBar);
        const int item = choice.Item;
        if (!choice.chosen()) {
            bar.PullDownEnded(choice);
            break;
        }
        if (item == CreateAction) {
            CreateActionfile(p);
            continue;
        }
        const std::string name = PickFileInDirectory(p, "*.ACT", "Action directory:", p.Settings.ActionDir);
        if (name.empty()) continue;
        if (!platform::IsRegularFile(name) || !LoadActionfile(p, name, "")) {
            p.Console->Bell();
            continue;
        }
        // The actionfile's first step may name a datafile, opened at the top of the loop.
        ActionfileStep(p);
        CloseMenuWindows(p);
        return AfterPullDown::TopOfLoop;
    }
    CloseWindow(p);
    return AfterPullDown::Bar;
}

AfterPullDown ConfigurePullDown(Program& p, int& last, MenuBarWidget& bar) {
    const std::vector<std::string>& items = ConfigureItems();
    OpenPullDown(p, items, 4, 12, 55);
    for (;;) {
        const MenuOutcome choice = PullDownChoice(p, items, last, MenuPlace::UnderBar);
        if (!choice.chosen()) {
            bar.PullDownEnded(choice);
            break;
        }
        if (RunConfigureEntry(p, choice.Item, MenuPlace::UnderBar) == AfterConfigure::RedrawOpeningMenu)
            return AfterPullDown::Redraw;
    }
    CloseWindow(p);
    return AfterPullDown::Bar;
}

// Esc on the bar: the "EXIT VORA" box. True for "Yes".
bool ConfirmExit(Program& p) {
    const Settings& s = p.Settings;
    OpenWindow(p, 4, 66, 4, 11, s.TextAttr, s.TextAttr, 1);
    WinTitle(p, 2, s.TextAttr, "EXIT VORA");
    static const std::vector<std::string> items = {"Yes", "No "};
    int selected = 1, last = 1;
    const MenuOutcome answer =
        VerticalMenu(p, items, AllEnabled(2), selected, last, s.HighlightAttr, s.HighlightAttr, s.TextAttr, MenuBarRow, true);
    CloseWindow(p);
    return answer == MenuOutcome::Chosen(1);
}

AfterPullDown EndInStartDirectory(Program& p) {
    std::string dir = p.Settings.StartDir;
    ChangeDirectory(p, "New Directory: ", dir);
    return AfterPullDown::Exit;
}

// The opening box and its menu bar until a choice leaves them.
AfterPullDown RunOpeningBox(Program& p) {
    Settings& s = p.Settings;
    SetTextAttr(p, s.TextAttr);
    p.Fields.MacroCount = 0;  // the last datafile's macros are forgotten
    ClearScreen(p, s.TextAttr);
    ShowCursor(p, false);
    OpenWindow(p, 2, 8, 20, 64, s.TextAttr, s.TextAttr, 1);
    WinPutCentred(p, 3, "VORA Ver.4");
    if (!p.Action.Note.empty()) {
        // Why the last actionfile stopped: below the box, needing no key.
        PutText(p, 23, 8, p.Action.Note.substr(0, 72), s.HighlightAttr);
        p.Action.Note.clear();
    }

    // "Exit" has no pull-down: walking onto it the bar waits.
    MenuBarWidget bar({"Datafiles", "Actionfiles", "Configure", "Exit"}, {true, true, true, false}, s.HighlightAttr,
                      s.HighlightAttr, true, 4, 1);
    MenuPositions positions;
    for (;;) {
        const MenuOutcome item = MenuBar(p, bar);
        AfterPullDown next = AfterPullDown::Bar;
        switch (item.Item) {
            case 0:
                if (ConfirmExit(p)) next = EndInStartDirectory(p);
                break;
            case Datafiles: next = DatafilesPullDown(p, positions.Datafiles, bar); break;
            case Actionfiles: next = ActionfilesPullDown(p, positions.Actionfiles, bar); break;
            case Configure: next = ConfigurePullDown(p, positions.Configure, bar); break;
            case Exit: next = EndInStartDirectory(p); break;
            default: break;
        }
        if (next != AfterPullDown::Bar) {
            CloseMenuWindows(p);
            return next;
        }
    }
}

}  // namespace

Next OpeningMenu(Program& p) {
    for (;;) {
        CloseAllFiles(p);
        CloseMenuWindows(p);
        if (TakePendingDatafile(p)) return Next::OpenOther;
        if (ActionfileRunning(p)) {
            // A run that reaches the opening menu with no datafile to open
            // ends here: its key steps never reach a datafile opened by hand.
            EndActionfile(p, p.Action.OpeningStep ? "datafile " + p.Settings.DatafileName + " cannot be opened"
                                                  : "no datafile is open for its keys");
        }
        if (p.Action.Batch) return Next::EndProgram;
        AfterPullDown after;
        do {
            after = RunOpeningBox(p);
        } while (after == AfterPullDown::Redraw);
        if (after == AfterPullDown::Open) return Next::OpenOther;
        if (after == AfterPullDown::Exit) return Next::EndProgram;
    }
}

}  // namespace vora
