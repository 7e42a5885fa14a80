/*
 * Carries out the entries of the Configure menu. RunConfigureEntry picks the handler by number and
 * returns what the opening menu does next: colours and a loaded configuration ask for a redraw,
 * the rest for the pull-down again. Prompts work on a copy of the setting and store it afterwards,
 * so an empty answer can be told from a new value. Handlers that enter another directory end by
 * entering DataDir again, since the current directory is shared by the whole process.
 */
#include "config/settings_menu.h"

#include "calc/number_text.h"
#include "config/colours.h"
#include "config/config_file.h"
#include "config/directories.h"
#include "config/printer_setup.h"
#include "dates/dates.h"
#include "platform/files.h"
#include "program/program.h"
#include "ui/edit_field.h"
#include "ui/file_picker.h"
#include "ui/file_services.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/note_text.h"
#include "ui/pull_down.h"

namespace vora {
namespace {

// The values are positions in ConfigureItems counted from 1, so the two lists have to be changed
// together.
enum Entry {
    DirectoriesItem = 1, PrinterSetup, ColoursItem, PhoneField, DateForm, ComPort, Modem, Separator, Save, Load
};

// A prompt preset with `setting`; a non-empty answer replaces it.
void AskSetting(Program& p, const char* prompt, std::string& setting, int width, BoxMode mode) {
    std::string answer = setting;
    MessageBox(p, prompt, answer, width, mode);
    if (!answer.empty()) setting = WithoutQuotes(answer);
}

void Directories(Program& p, MenuPlace place) {
    Settings& s = p.Settings;
    int last = 1;
    for (;;) {
        const std::vector<std::string> items = {"VORA : " + s.ProgramDir, "Data : " + s.DataDir,
                                                "Forms: " + s.FormsDir, "Write to: " + s.SaveDir};
        OpenPullDown(p, items, 6, 6, 45);
        const int item = PullDownChoice(p, items, last, place).Item;
        if (item == 0) {
            CloseWindow(p);
            return;
        }
        // Both arrays are indexed by item - 1 and have to keep the order of the first three menu
        // items.
        const char* prompts[] = {"VORA Directory: ", "Data Directory: ", "Forms Directory: "};
        std::string* settings[] = {&s.ProgramDir, &s.DataDir, &s.FormsDir};
        if (item <= 3) {
            EnterDirectorySetting(p, prompts[item - 1], *settings[item - 1], true);
        } else {
            // The save directory may be a diskette drive: it is not entered. A
            // host path keeps the case it is typed in; a drive letter is a capital.
            std::string answer;
            MessageBox(p, "Save Directory: ", answer, 67, BoxMode::Normal);
            // "a:\out" becomes "A:\out", while "/home" has no colon in second place and keeps its
            // case. The size test comes first because an answer may be a single character.
            if (answer.size() >= 2 && answer[1] == ':') answer[0] = ToCapital(answer[0]);
            if (!answer.empty()) s.SaveDir = WithTrailingSeparator(WithoutQuotes(answer));
        }
        // The choice above may have left the process in the program or forms directory. After a
        // new data directory this simply enters it once more.
        EnterDirectorySetting(p, "Data Directory: ", s.DataDir, false);
        CloseWindow(p);
    }
}

AfterConfigure Colours(Program& p, MenuPlace place) {
    Settings& s = p.Settings;
    int last = 1;
    for (;;) {
        const std::vector<std::string> items = {"Screen text : " + s.TextColours, "Data text : " + s.DataColours,
                                                "Highlight : " + s.HighlightColours};
        OpenPullDown(p, items, 8, 5, 45);
        const int item = PullDownChoice(p, items, last, place).Item;
        if (item == 0) {
            CloseWindow(p);
            // The redraw is asked for even when no colour was changed.
            return AfterConfigure::RedrawOpeningMenu;
        }
        // These numbers run parallel to the items and to the pointers below, so a new colour item
        // needs a value in each.
        const int entry[] = {1, 6, 4};
        std::string* forms[] = {&s.TextColours, &s.DataColours, &s.HighlightColours};
        std::string answer = *forms[item - 1];
        MessageBox(p, "Enter Foreground/Background colors :", answer, 32, BoxMode::Capitals);
        // An empty answer reads as BLACK on BLACK, which the repair then replaces.
        ParseColourPair(p, answer, entry[item - 1]);
        // The repair has to follow the parse and come before the next round, which builds its
        // items from the repaired texts.
        NormaliseColours(p);
        CloseWindow(p);
    }
}

void SaveConfiguration(Program& p) {
    Settings& s = p.Settings;
    for (;;) {
        // Each round starts from the configured path again, so after a failure the prompt is
        // preset anew and an empty answer is the way out.
        std::string name = ConfigFilePath(s);
        MessageBox(p, "Save configuration file : ", name, 67, BoxMode::Capitals);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (name.empty()) return;
        // Load Configuration lists *.CNF: a name without an extension gets it.
        if (SplitPath(name).Extension.empty()) name += ".CNF";
        // SaveConfig is given no name, so the setting has to hold it before the call.
        s.ConfigFileName = name;
        // A true result means the name was refused: the save is skipped and the bell sounds before
        // the next prompt.
        if (!CheckFileName(p, name)) {
            try {
                SaveConfig(p);
                StatusNoteForNextKey(p, NoteNaming("Configuration saved to ", name));
                return;
            } catch (const platform::IoError& e) {
                // Creatable but not writable (a full disk): asked again like an uncreatable name.
                NoteFailure(p, e);
            }
        }
        p.Console->Bell();
    }
}

AfterConfigure LoadConfiguration(Program& p) {
    Settings& s = p.Settings;
    // The picker lists the current directory, so the program directory is entered first.
    EnterDirectorySetting(p, "VORA Directory: ", s.ProgramDir, false);
    std::string picked = FilePicker(p, "*.CNF", PickerAt(p, 4, 22));
    while (!picked.empty() && picked.back() == ' ') picked.pop_back();
    const PathParts parts = SplitPath(picked);
    // An empty pick and a bare directory both have no base name. Nothing is loaded then, but the
    // data directory still has to be entered again.
    if (parts.Base.empty()) {
        EnterDirectorySetting(p, "Data Directory: ", s.DataDir, false);
        return AfterConfigure::ShowPullDown;
    }
    if (parts.Extension.empty()) picked += ".CNF";
    s.ConfigFileName = picked;
    LoadConfig(p);
    // The order matters: the loaded file may name another data directory, which is entered first
    // so that SettleDirectorySettings can use its final form as the default for empty settings.
    EnterDirectorySetting(p, "Data Directory: ", s.DataDir, false);
    SettleDirectorySettings(p);
    ApplyColours(p);
    return AfterConfigure::RedrawOpeningMenu;
}

}  // namespace

void AskDateForm(Program& p) {
    std::string answer = p.Settings.DateForm;
    MessageBox(p, "Date format: ", answer, static_cast<int>(DateFormLength), BoxMode::Capitals);
    // Trimming first makes an answer of nothing but blanks count as empty, which keeps the format
    // without a refusal note.
    answer = std::string(TrimBlanks(answer));
    if (answer.empty()) return;
    if (IsReadableDateForm(answer)) {
        p.Settings.DateForm = answer;
    } else {
        NoteForNextKey(p, DateFormRefusal(answer));
    }
}

const std::vector<std::string>& ConfigureItems() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<std::string> items = {
        "Directories", "Printer Setup", "Colors",       "Telephone Fieldname", "Date Form",
        "Comport Setup", "Modem Setup", "Field Seperator", "Save Configuration", "Load Configuration"};
    return items;
}

AfterConfigure RunConfigureEntry(Program& p, int item, MenuPlace place) {
    Settings& s = p.Settings;
    switch (item) {
        case DirectoriesItem: Directories(p, place); break;
        case PrinterSetup: PrinterSetupMenu(p, place); break;
        case ColoursItem: return Colours(p, place);
        case PhoneField: AskSetting(p, "Phone field title: ", s.PhoneField, 30, BoxMode::Normal); break;
        case DateForm: AskDateForm(p); break;
        case ComPort: AskSetting(p, "Communications line: ", s.ComPort, 67, BoxMode::Capitals); break;
        case Modem: AskSetting(p, "Modem dial prefix: ", s.DialPrefix, 67, BoxMode::Capitals); break;
        case Separator: {
            std::string answer = s.FieldSeparator;
            MessageBox(p, "Field seperator character: ", answer, 1, BoxMode::Normal);
            // An empty answer sets a blank as the separator, unlike AskSetting, where it keeps the
            // old value.
            s.FieldSeparator = answer.empty() ? " " : WithoutQuotes(answer);
            break;
        }
        case Save: SaveConfiguration(p); break;
        case Load: return LoadConfiguration(p);
        // A number outside the list does nothing and brings the pull-down back.
        default: break;
    }
    return AfterConfigure::ShowPullDown;
}

}  // namespace vora
