/*
 * Runs the F10 menu bar and turns the item picked into one int, the extended key code of a
 * command, which EntryMenuCommand gives to the dispatcher. Each pull-down returns its code, or 0
 * to send control back to the loop around the bar. Some items act at once inside a pull-down,
 * which then shows again instead of closing. Captions of commands come from the command table, and
 * an item's place in its list decides what it does, so lists and code arrays must keep the same
 * order.
 */
#include "entry/entry_menu.h"

#include <span>
#include <string>
#include <vector>

#include "config/directories.h"
#include "config/settings_menu.h"
#include "entry/entry_commands.h"
#include "forms/form_fill.h"
#include "program/program.h"
#include "record_view/calc_keys.h"
#include "reports/report_def.h"
#include "search/search.h"
#include "ui/menus.h"
#include "ui/message_box.h"
#include "ui/pull_down.h"

namespace vora {
namespace {

// The values follow the order of the captions given to the bar in DataEntryMenu, counted from 1.
// Moving a caption means moving its name here too.
enum BarItem { Records = 1, QueryReport, Calculate, Formfill, Misc };

constexpr int RecordMacroCode = key::CtrlF9;

// The item of a command, as the command table names it.
std::string Item(int code) { return FindEntryCommand(static_cast<uint8_t>(code))->MenuItem; }

// The items of commands, in order, and then `more`.
std::vector<std::string> Items(std::span<const int> codes, std::vector<std::string> more = {}) {
    std::vector<std::string> items;
    // Each code needs an entry in the command table, because Item reads the entry it finds
    // straight away.
    for (const int code : codes) items.push_back(Item(code));
    items.insert(items.end(), more.begin(), more.end());
    return items;
}

// A pull-down item's result: a command to hand back, or stay open on an item.
struct ItemResult {
    int Code = 0;    // non-zero: close the menu with this command
    int StayOn = 0;  // the item highlighted when the pull-down stays open
};

// Each pull-down tells the bar how it was left, so that Left and Right walk on.
int RecordsPullDown(Program& p, int& last, MenuBarWidget& bar) {
    static const int codes[] = {key::F5, key::F1, key::CtrlF5, key::CtrlF1, key::ShiftF1, key::ShiftF5, key::AltF7, key::ShiftF7};
    static const std::vector<std::string> items = Items(codes);
    OpenPullDown(p, items, 3, 10, 5);
    const MenuOutcome choice = PullDownChoice(p, items, last, MenuPlace::UnderBar);
    CloseWindow(p);
    bar.PullDownEnded(choice);
    // Items count from 1 and the array from 0: item 3 returns codes[2], Ctrl-F5. An unchosen end
    // returns 0, and the bar goes on.
    return choice.chosen() ? codes[choice.Item - 1] : 0;
}

// Decides by position: 1 to 4 go to QueryMenuItem, 5 and 6 hand back a command, 7 to 9 act here.
// Those last three leave both result fields 0, so the pull-down opens again.
ItemResult QueryItem(Program& p, int item) {
    static const int codes[] = {key::ShiftF4, key::AltF4};
    ItemResult r;
    if (item <= 4) {
        r.Code = QueryMenuItem(p, item, r.StayOn);
    } else if (item <= 6) {
        r.Code = codes[item - 5];
    } else if (item == 7) {
        DefineReport(p, MenuPlace::UnderBar);
    } else if (item == 8) {
        SaveSetupCommand(p);
    } else if (item == 9) {
        LoadSetupCommand(p);
    }
    return r;
}

int QueryPullDown(Program& p, int& last, MenuBarWidget& bar) {
    // QueryItem picks the action by place in this list, so a new or moved caption needs its ranges
    // changed as well.
    static const std::vector<std::string> items = {
        "Query input",      Item(key::AltF3), "Replace data",  Item(key::F4), Item(key::ShiftF4),
        Item(key::AltF4), "Define report",  "Save setup",    "Load setup"};
    OpenPullDown(p, items, 3, 11, 24);
    int code = 0;
    for (;;) {
        const MenuOutcome choice = PullDownChoice(p, items, last, MenuPlace::UnderBar);
        if (!choice.chosen()) {
            bar.PullDownEnded(choice);
            break;
        }
        const ItemResult r = QueryItem(p, choice.Item);
        if (r.Code != 0) {
            code = r.Code;
            break;
        }
        if (r.StayOn != 0) last = r.StayOn;
    }
    CloseWindow(p);
    return code;
}

// The blank before ON gives both labels 12 characters, so the new label covers the old one
// completely when it is redrawn in the open window.
std::string AutocalcLabel(const Program& p) { return std::string("Autocalc ") + (p.Calc.Autocalc ? " ON" : "OFF"); }

int CalculatePullDown(Program& p, int& last, MenuBarWidget& bar) {
    // Built on each call, not static like the other lists, because the third label depends on the
    // current Autocalc state.
    std::vector<std::string> items = {Item(key::F2), Item(key::AltF2), AutocalcLabel(p), Item(key::CtrlF2)};
    OpenPullDown(p, items, 3, 6, 40);
    int code = 0;
    for (;;) {
        const MenuOutcome choice = PullDownChoice(p, items, last, MenuPlace::UnderBar);
        const int item = choice.Item;
        if (!choice.chosen()) {
            bar.PullDownEnded(choice);
            break;
        }
        if (item == 1 || item == 2) {
            code = item == 1 ? key::F2 : key::AltF2;
            break;
        }
        if (item == 3) {
            p.Calc.Autocalc = !p.Calc.Autocalc;
            items[2] = AutocalcLabel(p);  // redrawn in place as the menu shows again
        }
        // Run directly, not by handing back Ctrl-F2: code stays 0, and the pull-down shows again
        // after the calculator.
        if (item == 4) Calculator(p);
    }
    CloseWindow(p);
    return code;
}

int MiscPullDown(Program& p, int& last, MenuBarWidget& bar) {
    static const int codes[] = {key::F8, key::AltF8, key::AltF10, key::AltF9, RecordMacroCode, key::AltF5};
    static const std::vector<std::string> items = Items(codes, {"New drive/directory", "Dateform"});
    OpenPullDown(p, items, 3, 10, 65);
    int code = 0;
    for (;;) {
        const MenuOutcome choice = PullDownChoice(p, items, last, MenuPlace::UnderBar);
        const int item = choice.Item;
        if (!choice.chosen()) {
            bar.PullDownEnded(choice);
            break;
        }
        // The first six items match codes one to one; the two captions added after them have no
        // command and act in place. A code added to the array moves these limits.
        if (item <= 6) {
            code = codes[item - 1];
            break;
        }
        Settings& s = p.Settings;
        if (item == 7) {
            EnterDirectorySetting(p, "New Data directory:", s.DataDir, true);
        } else {
            AskDateForm(p);
        }
    }
    CloseWindow(p);
    return code;
}

}  // namespace

int DataEntryMenu(Program& p) {
    const Settings& s = p.Settings;
    ShowCursor(p, false);
    OpenWindow(p, 1, 1, 3, 80, s.TextAttr, s.TextAttr, 1);
    MenuBarWidget bar({"Records", "Query/Report", "Calculate", "Formfill", "Misc."}, AllEnabled(5), s.HighlightAttr,
                      s.HighlightAttr, true, 5, 1);
    // Handed to the pull-downs by reference, so each can keep its own place while the user walks
    // along the bar. They last for one opening of the menu.
    struct {
        int Records = 0, Query = 0, Calculate = 0, Misc = 0;
    } positions;
    int code = 0;
    while (code == 0) {
        const MenuOutcome item = MenuBar(p, bar);
        if (!item.chosen()) break;
        switch (item.Item) {
            case Records: code = RecordsPullDown(p, positions.Records, bar); break;
            case QueryReport: code = QueryPullDown(p, positions.Query, bar); break;
            case Calculate: code = CalculatePullDown(p, positions.Calculate, bar); break;
            case Misc: code = MiscPullDown(p, positions.Misc, bar); break;
            case Formfill:
                // The picker is no pull-down: afterwards the bar waits for a key again.
                if (ChooseFormForFill(p)) code = key::F9;
                break;
            default: break;
        }
    }
    CloseWindow(p);
    // The hint comes once the menu window is closed, and the code is still returned to the caller
    // afterwards.
    if (code == RecordMacroCode) {
        std::string answer;
        MessageBox(p, "Press CTRL F9 to start macro recording.", answer, 0, BoxMode::Normal);
    }
    return code;
}

Next EntryMenuCommand(Program& p) {
    const int code = DataEntryMenu(p);
    // 0 means that nothing was chosen, so it is kept from the dispatcher.
    if (code != 0) return DispatchCommand(p, static_cast<uint8_t>(code));
    return Next::Stay;
}

}  // namespace vora
