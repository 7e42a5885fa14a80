/*
 * Carries out the function and cursor keys of the record screen. DispatchCommand finds the key's
 * row in one table, asks the save question if the row calls for it, and runs its handler. The
 * handler's answer steers the data entry loop: Stay waits for another key, TopOfLoop starts again
 * at the first field, and OpenOther leaves for another datafile. The handlers share the cursor
 * position in p.Entry and the record numbers in p.Records; moves between fields go through GoTo.
 */
#include "entry/entry_commands.h"

#include <algorithm>
#include <array>

#include "datafile/record_file.h"
#include "entry/actionfile.h"
#include "entry/command_help.h"
#include "entry/dialler.h"
#include "entry/dos_shell.h"
#include "entry/entry_menu.h"
#include "entry/memory_report.h"
#include "forms/form_fill.h"
#include "interchange/export.h"
#include "interchange/import_into.h"
#include "interchange/transfer.h"
#include "macros/choose_macro.h"
#include "program/program.h"
#include "record_view/calc_keys.h"
#include "record_view/date_keys.h"
#include "record_view/field_editor.h"
#include "record_view/field_entry.h"
#include "record_view/record_screen.h"
#include "reports/report_def.h"
#include "reports/report_production.h"
#include "search/search.h"
#include "sort/sort.h"
#include "ui/file_picker.h"
#include "ui/file_services.h"

namespace vora {
namespace {

int FieldCount(const Program& p) { return p.Fields.FieldCount; }
int Row(const Program& p, int f) { return p.Fields.At(f).Row; }

// Fields are numbered from 1 and form a ring: with 5 fields, After(5) is 1 and Before(1) is 5.
int After(const Program& p, int f) { return f >= FieldCount(p) ? 1 : f + 1; }
int Before(const Program& p, int f) { return f <= 1 ? FieldCount(p) : f - 1; }

// The field before f that has a width (before the first comes the last).
int PreviousWithWidth(const Program& p, int f) {
    // The count bounds the search: if no field has a width, it goes once round the ring and ends
    // at the field it began with.
    for (int i = 0; i < FieldCount(p); ++i) {
        f = Before(p, f);
        if (p.Fields.At(f).Width > 0) break;
    }
    return f;
}

// Moves the cursor to a field and an offset within it. The list marks are recomputed while
// CurrentField still names the field being left; EnterField comes last because it works on the new
// position.
void GoTo(Program& p, int field, int offset) {
    RecomputeListMarks(p);
    p.Entry.CurrentField = field;
    p.Entry.CursorOffset = offset;
    EnterField(p);
}

void NextField(Program& p) { GoTo(p, After(p, p.Entry.CurrentField), 0); }

bool AllOnRow(const Program& p, int row) {
    for (int i = 1; i <= FieldCount(p); ++i)
        if (Row(p, i) != row) return false;
    return true;
}

Next Save(Program& p) {
    // A stored record sends the loop round to its top, so the cursor goes back to the first field;
    // a failed save stays in the current one.
    if (SaveRecord(p)) {
        const int n = p.Records.CurrentRecord;
        if (n > 0) StatusNoteForNextKey(p, "Record " + std::to_string(n) + " saved");
        return Next::TopOfLoop;
    }
    // Nothing was stored: the values stay on screen, unsaved.
    EnterField(p);
    return Next::Stay;
}

// The stored record read afresh replaces the edits: what is shown is what
// is stored, so there is nothing to save.
Next Restore(Program& p) {
    // With no current record there is nothing to read back. The table asks no save question for
    // this command, as dropping the edits is its purpose.
    if (p.Records.CurrentRecord == 0) return Next::Stay;
    ReadCurrentRecord(p);
    return Next::TopOfLoop;
}

Next CopyRecord(Program& p) {
    RecordState& r = p.Records;
    const int was = r.CurrentRecord;
    // Taking the next free number before saving makes SaveRecord store the values on screen as a
    // new record, leaving the original as it was stored.
    r.CurrentRecord = r.NextRecordNumber;
    if (!SaveRecord(p)) {
        // The copy was not stored: the record on screen keeps its values.
        if (was != r.NextRecordNumber) r.CurrentRecord = was;
        EnterField(p);
        return Next::Stay;
    }
    ReadCurrentRecord(p);
    return Next::TopOfLoop;
}

Next AddRecord(Program& p) {
    if (p.Records.NextRecordNumber > MaxRecords) {
        // A record beyond the last there can be is never offered.
        StatusNoteForNextKey(p, FileFullMessage);
        PlaceFieldCursor(p);
        return Next::Stay;
    }
    // The number one past the last stored record stands for the new record; the top of the loop
    // blanks the fields when it finds that number and no stored text.
    p.Records.CurrentRecord = p.Records.NextRecordNumber;
    ReadCurrentRecord(p);
    return Next::TopOfLoop;
}

Next Delete(Program& p) {
    const RecordState& r = p.Records;
    // A new record not yet stored has nothing in the file to delete.
    if (r.CurrentRecord == 0 || r.CurrentRecord == r.NextRecordNumber) return Next::Stay;
    // Not deleted: the values stay as they are, edits and all.
    if (!DeleteRecord(p)) return Next::TopOfLoop;
    return NextRecord(p);
}

Next Right(Program& p) {
    EntryState& e = p.Entry;
    // The last position of a field of width 5 is offset 4, and Right from there enters the next
    // field. A field of width 0 is left at once, since 0 is not below -1.
    if (e.CursorOffset >= p.Fields.At(e.CurrentField).Width - 1) {
        NextField(p);
        return Next::Stay;
    }
    ++e.CursorOffset;
    PlaceFieldCursor(p);
    return Next::Stay;
}

Next Left(Program& p) {
    EntryState& e = p.Entry;
    // The offset may drop to -1 here; GoTo then replaces it with the last position of the previous
    // field that has a width, such as 7 for a width of 8. The lower limit of 0 covers a table in
    // which no field has a width.
    if (--e.CursorOffset < 0) {
        int f = PreviousWithWidth(p, e.CurrentField);
        GoTo(p, f, std::max(p.Fields.At(f).Width - 1, 0));
        return Next::Stay;
    }
    PlaceFieldCursor(p);
    return Next::Stay;
}

Next Home(Program& p) {
    GoTo(p, 1, 0);
    return Next::Stay;
}

Next Down(Program& p) {
    const int from = p.Entry.CurrentField;
    // Without this check a screen with a single row would send the cursor to field 1, as the loop
    // below would run off the end.
    if (AllOnRow(p, Row(p, from))) return Next::Stay;
    int f = from;
    // Steps forward until a field lies on a lower row. With fields on rows 5, 5 and 6, Down from
    // field 1 passes field 2 and stops at field 3; from field 3 it runs past the end and wraps to
    // field 1.
    do {
        RecomputeListMarks(p);
        if (++f > FieldCount(p)) {
            f = 1;
            break;
        }
    } while (Row(p, f) <= Row(p, from));
    GoTo(p, f, 0);
    return Next::Stay;
}

Next Up(Program& p) {
    const int from = p.Entry.CurrentField;
    if (AllOnRow(p, Row(p, 1))) return Next::Stay;
    int f = from;
    // Steps back until a field lies on a higher row, or wraps to the last field.
    do {
        RecomputeListMarks(p);
        if (--f < 1) {
            f = FieldCount(p);
            break;
        }
    } while (Row(p, f) >= Row(p, from));
    // The first field of that row, passing over fields of width 0.
    const int row = Row(p, f);
    // With fields on rows 5, 5, 6 and 6, Up from field 4 stops at field 2, and this walk back then
    // settles on field 1. If no field on the row has a width, the one found first is kept.
    int first = f;
    for (int i = f; i >= 1 && Row(p, i) == row; --i)
        if (p.Fields.At(i).Width > 0) first = i;
    GoTo(p, first, 0);
    return Next::Stay;
}

Next ToggleInsertMode(Program& p) {
    p.Entry.InsertMode = !p.Entry.InsertMode;
    SetCursorShape(p, p.Entry.InsertMode ? CursorShape::Block : CursorShape::Underline);
    return Next::Stay;
}

Next SetSearch(Program& p) {
    // The prompt and status lines are drawn again after the command, and the cursor is put back
    // where it was in the field.
    SetSearchCommand(p);
    DrawPromptAndStatus(p);
    PlaceFieldCursor(p);
    return Next::Stay;
}

// The user always types the directory: it becomes current, DataDir stays.
Next NewDriveDirectory(Program& p) {
    std::string path;
    ChangeDirectory(p, "Data Directory: ", path);
    EnterFirstField(p);
    return Next::Stay;
}

// The datafile is opened by the loop that owns datafiles, once this one is closed.
Next OpenNewDatafile(Program& p) {
    // Remembered because the directory prompt and the picker may change the current directory
    // before the user cancels.
    const std::string startDir = platform::CurrentDirectory();
    const Settings& s = p.Settings;
    std::string path = startDir;
    std::string chosen;
    if (ChangeDirectory(p, " Data Directory: ", path)) {
        chosen = PickDatafile(p);
    }
    const PathParts parts = SplitPath(chosen);
    // An empty base name, or one made up only of zero bytes, counts as nothing picked.
    const bool none = parts.Base.find_first_not_of('\0') == std::string::npos;
    // The order matters: the save question is asked only once a datafile has been picked, so
    // cancelling the picker raises no question about the edits.
    if (none || !AskSaveBeforeLeaving(p)) {
        // Cancelled: the open datafile and the current directory stay as they were.
        platform::ChangeDirectory(startDir);
        PlaceFieldCursor(p);
        return Next::Stay;
    }
    // The name is replaced only after the save question, which still concerns the datafile that is
    // open. It holds the base name alone, so the picked directory must become the current one.
    p.Settings.DatafileName = parts.Base;
    if (!parts.Directory.empty()) platform::ChangeDirectory(parts.Directory);
    ClearScreen(p, s.TextAttr);
    return Next::OpenOther;
}

// Alt-F9: the chosen macro's hot key is left pending and read at once.
Next ChooseMacroCommand(Program& p) {
    ChooseMacro(p, MacroScope::OpenDatafile);
    PlaceFieldCursor(p);
    return Next::Stay;
}

Next Dial(Program& p) {
    DialPhone(p);
    PlaceFieldCursor(p);
    return Next::Stay;
}

Next ToggleAutocalc(Program& p) {
    // Only the switch changes here; no field is calculated.
    p.Calc.Autocalc = !p.Calc.Autocalc;
    return Next::Stay;
}

// A command that always leaves the cursor where it is.
template <void (*Command)(Program&)>
Next Staying(Program& p) {
    // Taking the function as a template argument gives each such command a plain function of its
    // own with the signature the table needs.
    Command(p);
    return Next::Stay;
}

}  // namespace

void NextFieldKey(Program& p) { NextField(p); }

// Goes to the start of the previous field, where Left goes to its last character.
void PreviousFieldKey(Program& p) { GoTo(p, PreviousWithWidth(p, p.Entry.CurrentField), 0); }

const std::vector<EntryCommand>& EntryCommands() {
    // Each row holds the key code, the name shown in the help window, a second text, the handler,
    // and whether to ask the save question first. The table is built on first use and not changed
    // afterwards; FindEntryCommand keeps pointers into it, so adding or moving rows at run time
    // would break them.
    static const std::vector<EntryCommand> table = {
        {key::F1, "Save record", "Save     F1", Save, false},
        {key::ShiftF1, "Restore old record", "Restore", Restore, false},
        {key::AltF1, "Show commands", "", CommandKeyHelpCommand, false},
        {key::CtrlF1, "Copy record", "Copy", CopyRecord, false},
        {key::F2, "Calculate fields", "Field calculate  F2", Staying<CalculateFieldsKey>, false},
        {key::ShiftF2, "Toggle Autocalc", "", ToggleAutocalc, false},
        {key::AltF2, "Calculate all", "Record calculate", Staying<CalculateAllKey>, false},
        {key::CtrlF2, "Calculator", "Calculator       CTRL F2", Staying<Calculator>, false},
        {key::F3, "Set search", "", SetSearch, false},
        {key::ShiftF3, "Search/Replace", "", ReplaceCommand, false},
        {key::AltF3, "Clear search", "Clear query   ALT F3 ", ClearSearchCommand, false},
        {key::F4, "Search", "Find first/next   F4", SearchCommand, false},
        {key::ShiftF4, "Create Report", "Get Report  SHIFT F4", CreateReportCommand, false},
        {key::AltF4, "Show Report", "Toggle report ALT F4", ShowReportCommand, false},
        {key::F5, "Add new record", "Add new  F5", AddRecord, true},
        {key::ShiftF5, "Import a datafile", "Import", ImportIntoDatafile, false},
        {key::AltF5, "Invoke action", "Actionfile    ALT F5", InvokeActionCommand, false},
        {key::CtrlF5, "Delete record", "Delete", Delete, false},
        {key::F6, "Set List/Sort", "", SetListSortKey, false},
        {key::ShiftF6, "Use default list", "", UseDefaultListKey, false},
        {key::AltF6, "Clr List/Total", "", ClearListTotalKey, false},
        {key::CtrlF6, "Set total", "", SetTotalKey, false},
        {key::F7, "Transfer Select", "", TransferCommand, false},
        {key::ShiftF7, "Transfer Record", "Transfer F7", TransferSelectCommand, false},
        {key::AltF7, "Export record", "Export", ExportCommand, false},
        {key::CtrlF7, "Pause/Resume", "", Staying<PauseResume>, false},
        {key::F8, "Dial the phone", "Dial Phone    F8", Dial, false},
        {key::ShiftF8, "Reformat date", "", Staying<ReformatDateKey>, false},
        {key::AltF8, "Sort datafile", "Sort datafile", SortDatafileCommand, false},  // asks the save question after its warning
        {key::CtrlF8, "New Drive/Dir", "", NewDriveDirectory, false},
        {key::AltF9, "Choose macro", "Choose macro  ALT F9", ChooseMacroCommand, false},
        {key::CtrlF9, "Record macro", "Record macro CTRL F9", nullptr, false},  // started and ended inside GetKey
        {key::F9, "Formfill", "", FormFillCommand, false},
        {key::F10, "Display menu", "", EntryMenuCommand, false},
        {key::ShiftF10, "Open new datafile", "", OpenNewDatafile, false},  // asks the save question after its picker
        {key::AltF10, "Dos Shell", "DOS shell     ALT F10", Staying<DosShellCommand>, false},
        {key::CtrlF10, "Memory report", "", Staying<MemoryReport>, false},
        {key::Up, "", "", Up, false},
        {key::Down, "", "", Down, false},
        {key::Home, "", "", Home, false},
        {key::Left, "", "", Left, false},
        {key::Right, "", "", Right, false},
        {key::PgUp, "", "", PrevRecord, true},
        {key::PgDn, "", "", NextRecord, true},
        {key::Ins, "", "", ToggleInsertMode, false},
        {key::Del, "", "", Staying<DeleteUnderCursor>, false},
    };
    return table;
}

const EntryCommand* FindEntryCommand(uint8_t code) {
    // Every key code to its entry: the loop looks one up for every key.
    static const std::array<const EntryCommand*, 256> byCode = [] {
        std::array<const EntryCommand*, 256> index{};
        const auto& table = EntryCommands();
        // Walking backwards lets an earlier row overwrite a later one with the same code.
        for (auto it = table.rbegin(); it != table.rend(); ++it) index[it->Code] = &*it;  // the first of a code wins
        return index;
    }();
    // The index has 256 slots, one for each value of a byte, so no range check is needed; an
    // unused code gives null.
    return byCode[code];
}

Next DispatchCommand(Program& p, uint8_t code) {
    const EntryCommand* command = FindEntryCommand(code);
    // A key without a row is ignored, and so is Ctrl-F9, whose row has a name for the help window
    // but no handler.
    if (command == nullptr || command->Run == nullptr) return Next::Stay;
    // The question comes before the handler because F5, PgUp and PgDn replace the values on
    // screen; a false answer cancels the command and leaves them there.
    if (command->AsksSave && !AskSaveBeforeLeaving(p)) return Next::Stay;
    return command->Run(p);
}

}  // namespace vora
