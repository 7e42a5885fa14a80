/*
 * Runs the designer: creating, modifying and renaming a datafile's design. RunDesigner shows the
 * command menu and passes each choice to AddField, Header or, through the field list, to one of
 * the field commands, which edit p.Fields and redraw. Join and Divide also change the source map
 * in p.Designer and save the design before and after; when it cannot be read back, false travels
 * up through ForEachChosenField and ends the designer. The remaining commands change the design in
 * memory until it is saved.
 */
#include "designer/designer.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "datafile/datafile_lock.h"
#include "datafile/design_switch.h"
#include "datafile/record_journal.h"
#include "designer/design_files.h"
#include "designer/design_screen.h"
#include "designer/design_table.h"
#include "designer/list_editor.h"
#include "designer/save_design.h"
#include "platform/files.h"
#include "platform/lock_file.h"
#include "program/program.h"
#include "ui/edit_field.h"
#include "ui/file_services.h"
#include "ui/menus.h"
#include "ui/message_box.h"
#include "ui/note_text.h"
#include "ui/pick_list.h"
#include "ui/pull_down.h"

namespace vora {
namespace {

// The values are menu positions counted from 1, so their order must match Commands, which is also
// indexed with them for window titles.
enum Command { Add = 1, Name, Move, Size, Prompt, Remove, HeaderCommand, CalculationCommand, Join, Divide };

const std::vector<std::string> Commands = {"Add Field",    "Name Field", "Move Field",  "Size Field",
                                            "User Prompt",  "Remove Field", "Header",    "Calculation",
                                            "Join fields",  "Divide field"};
constexpr int TextLength = 78;
constexpr int MaxCalcLines = 64;

// A prompt box for a line of text, preset with `preset`. Empty for Esc.
std::string AskText(Program& p, const std::string& prompt, const std::string& preset) {
    std::string answer = preset;
    MessageBox(p, prompt, answer, TextLength, BoxMode::Normal);
    return answer;
}

void Notice(Program& p, const std::string& message) {
    std::string none;
    MessageBox(p, message, none, 0, BoxMode::Normal);
}

// A field stores the column of its label; the data follows directly. A five-character label at
// column 10 puts the data at column 15.
int DataColumn(const Program& p, int k) { return p.Fields.At(k).Column + LabelLength(p, k); }

// Blanks a field's label and data area on the screen.
void BlankField(Program& p, int k) {
    const FieldDef& f = p.Fields.At(k);
    BlankCells(p, f.Row, f.Column, LabelLength(p, k) + f.Width);
}

// Join and Divide work on a saved design, so that the map is the identity.
enum class Reload {
    Done,
    NotSaved,  // the design stays as it was, unsaved
    Lost,      // saved, but it cannot be read back: the designer is left
};
Reload SaveAndReload(Program& p) {
    if (!SaveDesign(p, p.Designer.ScreenFile)) return Reload::NotSaved;
    if (!LoadDesign(p, p.Designer.ScreenFile)) return Reload::Lost;
    DrawDesign(p);
    return Reload::Done;
}

// Gives field k a fresh content: a blank value as long as the width, no prompt and no calculation.
// Its position and source number are left for the caller to set.
void SetField(Program& p, int k, const std::string& name, int width) {
    FieldDef& f = p.Fields.At(k);
    f.Name = name;
    f.Width = width;
    f.Value.assign(static_cast<size_t>(width), ' ');
    f.Prompt.clear();
    f.Calculation.clear();
}

void AddField(Program& p) {
    const std::string typed = AskText(p, "Fieldname : ", "");
    FieldTable& t = p.Fields;
    // Esc and a full table both end the command here, before anything has changed; InsertField
    // does not check the limit itself.
    if (typed.empty() || t.FieldCount >= MaxFields) return;
    const int k = t.FieldCount + 1;
    InsertField(p, k);
    SetField(p, k, SafeText(typed), 0);
    // Source fields are numbered from 1, so 0 ties the new field to none of them.
    p.Designer.SourceIndex[k] = 0;
    t.At(k).Row = 23;
    t.At(k).Column = 1;
    // The chosen place is written straight into the field through the references. The width is 0
    // because sizing comes next and needs the label's final place to know where the data starts.
    PlaceText(p, std::string(LabelOf(t.At(k).Name)), 0, t.At(k).Row, t.At(k).Column);
    DrawDesign(p);
    const int width = SizeDataArea(p, t.At(k).Row, DataColumn(p, k));
    // Called a second time to give the field its width and a blank value of that length.
    SetField(p, k, t.At(k).Name, width);
    // Sorting comes last, since k may belong to another field afterwards.
    SortByPosition(p);
    DrawDesign(p);
}

void NameField(Program& p, int k) {
    const std::string typed = AskText(p, "Fieldname : ", p.Fields.At(k).Name);
    if (typed.empty()) return;
    const std::string name = SafeText(typed);
    // The references go first, while the table still has the old name to search for. They take the
    // new name without its marks, as calculations write it.
    RenameReferences(p, p.Fields.At(k).Name, LabelOf(name));
    p.Fields.At(k).Name = name;
    DrawDesign(p);
}

void MoveField(Program& p, int k) {
    FieldDef& f = p.Fields.At(k);
    PlaceText(p, std::string(LabelOf(f.Name)), f.Width, f.Row, f.Column);
    // After the sort, `f` may refer to a different field, so it is not used again.
    SortByPosition(p);
    DrawDesign(p);
}

void SizeField(Program& p, int k) {
    FieldDef& f = p.Fields.At(k);
    // Sizing starts over from width 0, so the old data area has to vanish first.
    BlankCells(p, f.Row, DataColumn(p, k), f.Width);
    f.Width = SizeDataArea(p, f.Row, DataColumn(p, k));
    // The value is kept as long as the width. SourceWidth is left alone, as it describes the
    // source field and not the new design.
    f.Value.assign(static_cast<size_t>(f.Width), ' ');
    DrawDesign(p);
}

void UserPrompt(Program& p, int k) {
    FieldDef& f = p.Fields.At(k);
    f.Prompt = SafeText(AskText(p, "Enter User Prompt for " + f.Name, f.Prompt));
}

void RemoveField(Program& p, int k) {
    BlankField(p, k);
    DeleteField(p, k);
    DrawDesign(p);
}

void Header(Program& p) {
    HeaderDef& h = p.Fields.Header;
    const std::string text = SafeText(AskText(p, "Enter screen header : ", h.Text));
    const bool placed = h.Row > 0 && h.Column > 0;
    // Uses the old text's length, so it must run before the text is replaced.
    if (placed) BlankCells(p, h.Row, h.Column, static_cast<int>(h.Text.size()));
    if (text.empty()) {
        h.Text.clear();
        // Row and column 0 mean that no header is placed, which DrawDesign checks before drawing.
        h.Row = h.Column = 0;
    } else {
        // PlaceText moves these copies, and the header is changed once the place is settled. A new
        // header starts at row 23, below the rows it can be moved to.
        int row = placed ? h.Row : 23, col = placed ? h.Column : 1;
        PlaceText(p, text, 0, row, col);
        h.Text = text;
        h.Row = row;
        h.Column = col;
    }
    DrawDesign(p);
}

void Calculation(Program& p, int k) {
    FieldTable& t = p.Fields;
    // Number 0 is the block of variables, which has no field name to show.
    const std::string title = k == 0 ? "VARIABLES" : t.At(k).Name;
    std::vector<std::string> lines = SplitCalcBlock(t.CalcBlock(k));
    ListEditor(p, title, "Enter calculation for " + title, lines, MaxCalcLines);
    for (std::string& line : lines) line = SafeText(line);
    // JoinCalcBlock stops at the first empty line, so lines behind one are dropped. SafeText has
    // already turned NUL bytes into blanks, which would otherwise split a line in two.
    t.CalcBlock(k) = JoinCalcBlock(lines);
}

// Join and Divide return false when the design could not be read back.
bool JoinFields(Program& p, int k) {
    {
        const FieldTable& t = p.Fields;
        // Fields are kept sorted by row and column, so the left neighbour of k can only be k - 1.
        // Testing k < 2 first keeps field 0 out of the comparison.
        if (k < 2 || t.At(k - 1).Row != t.At(k).Row || t.At(k - 1).Column > t.At(k).Column) {
            Notice(p, "Only adjacent fields may be joined.");
            return true;
        }
    }
    // A design that was not saved returns true, so the user is back at the field list with the
    // join not done.
    if (const Reload r = SaveAndReload(p); r != Reload::Done) return r != Reload::Lost;
    FieldTable& t = p.Fields;
    DesignerState& d = p.Designer;
    BlankField(p, k);
    const int first = d.SourceIndex[k - 1], second = d.SourceIndex[k];
    // The first source field takes over both widths: 10 and 5 become 15 and 0. The second stays in
    // the map with width 0, so the source numbers of later fields remain valid.
    d.SourceWidth[first] += d.SourceWidth[second];
    d.SourceWidth[second] = 0;
    t.At(k - 1).Width += t.At(k).Width;
    t.At(k - 1).Value.assign(static_cast<size_t>(t.At(k - 1).Width), ' ');
    // Deleting comes after the widths are added, because field k's width is read from the table
    // until then.
    DeleteField(p, k);
    DrawDesign(p);
    return SaveAndReload(p) != Reload::Lost;
}

bool DivideField(Program& p, int k) {
    if (const Reload r = SaveAndReload(p); r != Reload::Done) return r != Reload::Lost;
    FieldTable& t = p.Fields;
    DesignerState& d = p.Designer;
    const int w = t.At(k).Width;
    BlankCells(p, t.At(k).Row, DataColumn(p, k), w);
    const int cut = SizeDataArea(p, t.At(k).Row, DataColumn(p, k));
    DrawDesign(p);
    // Something must be left over for the new field; a cut at or beyond the old width divides
    // nothing.
    if (cut < w) {
        const std::string typed = AskText(p, "Fieldname : ", "");
        // Esc or a full table leaves field k at its old width.
        if (!typed.empty() && t.FieldCount < MaxFields) {
            t.At(k).Width = cut;
            t.At(k).Value.assign(static_cast<size_t>(cut), ' ');
            // A source field is about to be inserted behind k, so higher numbers move up: when k
            // is 3, source 4 becomes 5. This runs before the new field gets k + 1, or that number
            // would be raised as well.
            for (int i = 1; i <= t.FieldCount; ++i)
                if (d.SourceIndex[i] > k) ++d.SourceIndex[i];
            // Both halves together keep the old width: cutting 20 at 12 gives source widths of 12
            // and 8.
            d.SourceWidth[k] = cut;
            d.SourceWidth.insert(d.SourceWidth.begin() + k + 1, w - cut);
            ++d.SourceFieldCount;
            InsertField(p, k + 1);
            SetField(p, k + 1, SafeText(typed), w - cut);
            // InsertField leaves the new slot at 0, so the source number is set after it.
            d.SourceIndex[k + 1] = k + 1;
            t.At(k + 1).Row = 23;
            t.At(k + 1).Column = 1;
            DrawDesign(p);
            PlaceText(p, std::string(LabelOf(t.At(k + 1).Name)), w - cut, t.At(k + 1).Row, t.At(k + 1).Column);
            SortByPosition(p);
            DrawDesign(p);
        }
    }
    // The design is saved and read back here even when nothing was divided.
    return SaveAndReload(p) != Reload::Lost;
}

// The field pick list for a command: Enter runs it on the highlighted field
// and shows the list again; Esc (or Ins, Del, F10) closes it. False when the
// design was lost and the designer is to be left.
bool ForEachChosenField(Program& p, int command) {
    DesignerState& d = p.Designer;
    for (;;) {
        const FieldTable& t = p.Fields;
        if (t.FieldCount == 0) return true;
        // The list is built anew on each pass, because the commands rename, remove and reorder
        // fields.
        std::vector<std::string> items;
        for (const FieldDef& f : t.Fields()) items.push_back(f.Name);
        if (command == CalculationCommand) items.emplace_back("VARIABLES");
        size_t longest = 0;
        for (const auto& s : items) longest = std::max(longest, s.size());
        const int width = std::max(static_cast<int>(longest) + 4, 16);
        const uint8_t attr = p.Settings.TextAttr;
        OpenWindow(p, 4, std::max(10 - width / 2, 2), 18, width, attr, attr, 1);
        WinTitle(p, 1, attr, Commands[static_cast<size_t>(command - 1)]);
        const int n = static_cast<int>(items.size());
        // The remembered choice can lie past the end, after a removal or when it was the extra
        // VARIABLES entry of the calculation list.
        const PickResult picked = PickList(p, items, std::min(d.FieldChoice, n), p.Settings.HighlightAttr);
        CloseWindow(p);
        const int choice = picked.Item;
        if (!picked.chosen() || choice > n) return true;
        d.FieldChoice = choice;
        // VARIABLES is the last entry of the calculation list and stands for block 0; other
        // entries are field numbers as they are.
        const int k = command == CalculationCommand && choice == n ? 0 : choice;
        switch (command) {
            case Name: NameField(p, k); break;
            case Move: MoveField(p, k); break;
            case Size: SizeField(p, k); break;
            case Prompt: UserPrompt(p, k); break;
            case Remove: RemoveField(p, k); break;
            case CalculationCommand: Calculation(p, k); break;
            case Join:
                if (!JoinFields(p, k)) return false;
                break;
            case Divide:
                if (!DivideField(p, k)) return false;
                break;
            default: return true;
        }
    }
}

// Esc on the command menu: true when the designer is to be left.
bool AskToLeave(Program& p) {
    for (;;) {
        std::string answer = "Y";
        MessageBox(p, "Save file ? (Y/n)", answer, 0, BoxMode::Capitals);
        if (answer == "N") return true;
        // When the save does not succeed, this returns false and the user stays in the designer
        // with the design still there. Answers other than Y, N, Esc or an empty one ask again.
        if (answer == "Y") return SaveDesign(p, p.Designer.ScreenFile);
        if (answer.empty() || answer[0] == '\x1B') return false;
    }
}

void RunDesigner(Program& p) {
    DesignerState& d = p.Designer;
    d.MenuChoice = 1;
    d.FieldChoice = 1;
    DrawDesign(p);
    const PullDownPlace place = PlacePullDown(Commands.data(), static_cast<int>(Commands.size()), 40);
    for (;;) {
        const Settings& s = p.Settings;
        OpenWindow(p, 6, place.Left, 12, place.Width, s.TextAttr, s.TextAttr, 1);
        WinTitle(p, 1, s.TextAttr, d.BaseName);
        // The menu reopens on the command used last.
        int selected = d.MenuChoice, last = d.MenuChoice;
        const int choice = VerticalMenu(p, Commands, AllEnabled(Commands.size()), selected, last, s.HighlightAttr,
                                        s.HighlightAttr, s.TextAttr, MenuBarRow, true)
                               .Item;
        CloseWindow(p);
        if (choice == 0) {
            if (AskToLeave(p)) break;
            continue;
        }
        d.MenuChoice = choice;
        if (choice == Add)
            AddField(p);
        else if (choice == HeaderCommand)
            Header(p);
        else if (!ForEachChosenField(p, choice))
            break;
    }
    // Both ways out of the loop pass here, so the datafile name is empty whenever the designer has
    // ended.
    p.Settings.DatafileName.clear();
}

// A base name the other files can share: no path, no wildcards, no blanks.
bool PlainName(const std::string& base) {
    // A dot is not refused here: CreateDatafile cuts the name at it, and RenameDatafile tests for
    // it separately.
    return !base.empty() && base.find_first_of("/\\:*?\"<>| ") == std::string::npos;
}

}  // namespace

void CreateDatafile(Program& p) {
    std::string dir = p.Settings.DataDir;
    // The configured directory is tried first; the user is asked when it is empty or cannot be
    // entered.
    if (dir.empty() || !platform::ChangeDirectory(dir)) {
        dir.clear();
        if (!ChangeDirectory(p, " Data directory : ", dir)) return;
    }
    std::string answer = "NEWDATA";
    MessageBox(p, "Filename : ", answer, 8, BoxMode::Capitals);
    // An extension is dropped, so "SALES.DAT" becomes "SALES"; the name ends up in capitals
    // without trailing blanks.
    answer = ToCapitals(answer.substr(0, answer.find('.')));
    while (!answer.empty() && answer.back() == ' ') answer.pop_back();
    if (answer.empty()) return;
    const std::string screenFile = answer + ".SCR";
    // An existing design is opened for changes, so NewDesign does not run on its name.
    if (FileExists(screenFile)) {
        Notice(p, "File already exists - Modify only");
        ModifyDatafile(p, screenFile);
        return;
    }
    if (!PlainName(answer)) {
        Notice(p, "File Create/Naming Error ! ");
        return;
    }
    if (CheckFileName(p, screenFile)) return;
    NewDesign(p, screenFile);
    RunDesigner(p);
}

void ModifyDatafile(Program& p, const std::string& screenFile) {
    if (LoadDesign(p, screenFile)) RunDesigner(p);
}

namespace {


}  // namespace

// Returns the name the datafile has afterwards: the typed one if the move succeeded, otherwise
// `baseName`.
std::string RenameDatafile(Program& p, const std::string& baseName) {
    const uint8_t attr = p.Settings.TextAttr;
    OpenWindow(p, 9, 24, 3, 30, attr, attr, 1);
    const std::string label = "Rename " + baseName + " as: ";
    WinPut(p, 1, 1, label);
    std::string typed;
    // With a base name of eight characters the label fills columns 1 to 20 (7 + 8 + 5), so the
    // entry starts at 21.
    const EditResult end = EditField(p, 1, 21, typed, 8, p.Settings.DataAttr, attr, Letters::Capitals);
    CloseWindow(p);
    typed = ToCapitals(typed);
    while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    if (end.cancelled() || typed.empty()) return baseName;
    if (!PlainName(typed.substr(0, typed.find('.'))) || typed.find('.') != std::string::npos) {
        p.Console->Bell();
        return baseName;
    }
    // Both names are held: no copy writes the datafile while it moves, and
    // none makes a datafile of the new name meanwhile.
    platform::LockFile oldLock, newLock;
    // The holds are declared after the locks they use, so they are destroyed first, and they last
    // until the function returns, past the move.
    DatafileHold holdOld(oldLock, baseName), holdNew(newLock, typed);
    if (!holdOld.ok() || !holdNew.ok()) {
        p.Console->Bell();
        // If neither name could be held, the failure of the old one is reported.
        NoteFailure(p, (holdOld.ok() ? newLock : oldLock).Failure());
        return baseName;
    }
    try {
        // Pending work under the old name is settled before any file moves; an IoError here ends
        // the rename with the files still under that name.
        FinishDesignSwitch(baseName);
        SettleJournal(baseName, 0);  // no journal may follow the records to their new name
    } catch (const platform::IoError& e) {
        p.Console->Bell();
        NoteFailure(p, e);
        return baseName;
    }
    // Every file of the datafile goes, each keeping its extension's spelling,
    // or none does: a name already taken by any of them refuses the rename,
    // so that no file is replaced and the datafile is never split.
    std::optional<platform::IoError> failure;
    // MoveDatafile runs only if the screen file exists. When it does not, `failure` stays empty
    // and the bell is the sole signal.
    if (!platform::IsRegularFile(baseName + ".SCR") || MoveDatafile(baseName, typed, &failure) != MoveResult::Moved) {
        p.Console->Bell();
        if (failure) NoteFailure(p, *failure);
        return baseName;
    }
    return typed;
}

}  // namespace vora
