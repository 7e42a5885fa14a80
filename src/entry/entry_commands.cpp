#include "entry/entry_commands.h"

#include <algorithm>

#include "app/control.h"
#include "app/program.h"
#include "calc/calc_keys.h"
#include "app/startup.h"
#include "datafile/record_file.h"
#include "dates/date_keys.h"
#include "entry/command_help.h"
#include "entry/data_entry.h"
#include "entry/dialler.h"
#include "entry/dos_shell.h"
#include "entry/entry_menu.h"
#include "entry/memory_report.h"
#include "entry/field_editor.h"
#include "search/search.h"
#include "ui/file_picker.h"
#include "ui/file_services.h"

namespace vora {
namespace {

int FieldCount(const Program& p) { return p.fields.FieldCount; }
int Row(const Program& p, int f) { return p.fields.row[f]; }

int After(const Program& p, int f) { return f >= FieldCount(p) ? 1 : f + 1; }
int Before(const Program& p, int f) { return f <= 1 ? FieldCount(p) : f - 1; }

// The field before f that has a width (before the first comes the last).
int PreviousWithWidth(const Program& p, int f) {
    for (int i = 0; i < FieldCount(p); ++i) {
        f = Before(p, f);
        if (p.fields.width[f] > 0) break;
    }
    return f;
}

void GoTo(Program& p, int field, int offset) {
    RecomputeListMarks(p);
    p.entry.CurrentField = field;
    p.entry.CursorOffset = offset;
    EnterField(p);
}

void NextField(Program& p) { GoTo(p, After(p, p.entry.CurrentField), 0); }

bool AllOnRow(const Program& p, int row) {
    for (int i = 1; i <= FieldCount(p); ++i)
        if (Row(p, i) != row) return false;
    return true;
}

void Save(Program& p) {
    if (SaveRecord(p)) BackToTopOfLoop();
    // Nothing was stored: the values stay on screen, unsaved.
    EnterField(p);
}

void Restore(Program& p) {
    RecordState& r = p.records;
    if (r.CurrentRecord == 0) return;
    r.ShownRecord = 0;
    r.RecordClean = false;
    ShowRecord(p);
}

void CopyRecord(Program& p) {
    RecordState& r = p.records;
    const int was = r.CurrentRecord;
    r.CurrentRecord = r.NextRecordNumber;
    if (!SaveRecord(p)) {
        // The copy was not stored: the record on screen keeps its values.
        if (was != r.NextRecordNumber) r.CurrentRecord = was;
        EnterField(p);
        return;
    }
    ReadCurrentRecord(p);
}

void AddRecord(Program& p) {
    p.records.CurrentRecord = p.records.NextRecordNumber;
    ReadCurrentRecord(p);
}

void Delete(Program& p) {
    const RecordState& r = p.records;
    if (r.CurrentRecord == 0 || r.CurrentRecord == r.NextRecordNumber) return;
    DeleteRecord(p);
    NextRecord(p);
}

void Right(Program& p) {
    EntryState& e = p.entry;
    if (e.CursorOffset >= p.fields.width[e.CurrentField] - 1) {
        NextField(p);
        return;
    }
    ++e.CursorOffset;
    PlaceFieldCursor(p);
}

void Left(Program& p) {
    EntryState& e = p.entry;
    if (--e.CursorOffset < 0) {
        int f = PreviousWithWidth(p, e.CurrentField);
        GoTo(p, f, std::max(p.fields.width[f] - 1, 0));
        return;
    }
    PlaceFieldCursor(p);
}

void Home(Program& p) { GoTo(p, 1, 0); }

void Down(Program& p) {
    const int from = p.entry.CurrentField;
    if (AllOnRow(p, Row(p, from))) return;
    int f = from;
    do {
        RecomputeListMarks(p);
        if (++f > FieldCount(p)) {
            f = 1;
            break;
        }
    } while (Row(p, f) <= Row(p, from));
    GoTo(p, f, 0);
}

void Up(Program& p) {
    const int from = p.entry.CurrentField;
    if (AllOnRow(p, Row(p, 1))) return;
    int f = from;
    do {
        RecomputeListMarks(p);
        if (--f < 1) {
            f = FieldCount(p);
            break;
        }
    } while (Row(p, f) >= Row(p, from));
    // The first field of that row, passing over fields of width 0.
    const int row = Row(p, f);
    int first = f;
    for (int i = f; i >= 1 && Row(p, i) == row; --i)
        if (p.fields.width[i] > 0) first = i;
    GoTo(p, first, 0);
}

void ToggleInsertMode(Program& p) {
    p.entry.InsertMode = !p.entry.InsertMode;
    SetCursorShape(p, p.entry.InsertMode ? CursorShape::Block : CursorShape::Underline);
}

void SetSearch(Program& p) {
    SetSearchCommand(p);
    DrawPromptAndStatus(p);
    PlaceFieldCursor(p);
}

// The user always types the directory: it becomes current, DataDir stays.
void NewDriveDirectory(Program& p) {
    std::string path;
    ChangeDirectory(p, "Data Directory: ", path);
    EnterFirstField(p);
}

void OpenNewDatafile(Program& p) {
    const std::string startDir = platform::CurrentDirectory();
    const Settings& s = p.settings;
    std::string path = startDir;
    std::string chosen;
    if (ChangeDirectory(p, " Data Directory: ", path)) {
        chosen = FilePicker(p, "*.SCR", 6, 19, 12, s.TextAttr, s.TextAttr, 1, s.TextAttr, 0, 0, s.HighlightAttr);
    }
    const PathParts parts = SplitPath(chosen);
    const bool none = parts.base.find_first_not_of('\0') == std::string::npos;
    if (none || !AskSaveBeforeLeaving(p)) {
        // Cancelled: the open datafile and the current directory stay as they were.
        platform::ChangeDirectory(startDir);
        PlaceFieldCursor(p);
        return;
    }
    p.settings.DatafileName = parts.base;
    if (!parts.directory.empty()) platform::ChangeDirectory(parts.directory);
    ClearScreen(p, s.TextAttr);
    CloseAllFiles(p);
    OpenDatafile(p);
}

void Dial(Program& p) {
    DialPhone(p);
    PlaceFieldCursor(p);
}

void ToggleAutocalc(Program& p) { p.calc.Autocalc = !p.calc.Autocalc; }

}  // namespace

void NextFieldKey(Program& p) { NextField(p); }

void PreviousFieldKey(Program& p) { GoTo(p, PreviousWithWidth(p, p.entry.CurrentField), 0); }

const std::vector<EntryCommand>& EntryCommands() {
    static const std::vector<EntryCommand> table = {
        {59, "Save record", Save, false},
        {84, "Restore old record", Restore, false},
        {104, "Show commands", CommandKeyHelpCommand, false},
        {94, "Copy record", CopyRecord, false},
        {60, "Calculate fields", CalculateFieldsKey, false},
        {85, "Toggle Autocalc", ToggleAutocalc, false},
        {105, "Calculate all", CalculateAllKey, false},
        {95, "Calculator", Calculator, false},
        {61, "Set search", SetSearch, false},
        {86, "Search/Replace", ReplaceCommand, false},
        {106, "Clear search", ClearSearchCommand, false},
        {62, "Search", SearchCommand, false},
        {87, "Create Report", nullptr, false},
        {107, "Show Report", nullptr, false},
        {63, "Add new record", AddRecord, true},
        {88, "Import a datafile", nullptr, false},
        {108, "Invoke action", nullptr, false},
        {98, "Delete record", Delete, false},
        {64, "Set List/Sort", nullptr, false},
        {89, "Use default list", nullptr, false},
        {109, "Clr List/Total", nullptr, false},
        {99, "Set total", nullptr, false},
        {65, "Transfer Select", nullptr, false},
        {90, "Transfer Record", nullptr, false},
        {110, "Export record", nullptr, false},
        {100, "Pause/Resume", nullptr, false},
        {66, "Dial the phone", Dial, false},
        {91, "Reformat date", ReformatDateKey, false},
        {111, "Sort datafile", nullptr, false},
        {101, "New Drive/Dir", NewDriveDirectory, false},
        {67, "Formfill", nullptr, false},
        {112, "Choose macro", nullptr, false},
        {102, "Record macro", nullptr, false},  // handled inside key input
        {68, "Display menu", EntryMenuCommand, false},
        {93, "Open new datafile", OpenNewDatafile, false},  // asks the save question after its picker
        {113, "Dos Shell", DosShellCommand, false},
        {103, "Memory report", MemoryReport, false},
        {key::Up, "", Up, false},
        {key::Down, "", Down, false},
        {key::Home, "", Home, false},
        {key::Left, "", Left, false},
        {key::Right, "", Right, false},
        {key::PgUp, "", PrevRecord, true},
        {key::PgDn, "", NextRecord, true},
        {key::Ins, "", ToggleInsertMode, false},
        {key::Del, "", DeleteUnderCursor, false},
    };
    return table;
}

void DispatchCommand(Program& p, uint8_t code) {
    const auto& table = EntryCommands();
    auto it = std::find_if(table.begin(), table.end(), [code](const EntryCommand& c) { return c.code == code; });
    if (it == table.end() || !it->run) return;
    if (it->asksSave && !AskSaveBeforeLeaving(p)) return;
    it->run(p);
}

}  // namespace vora
