// The program context: every subsystem's state, gathered in one place and
// handed to the code that needs it. A test starts from a fresh Program.
#pragma once

#include <memory>

#include "app/settings.h"
#include "calc/calc_state.h"
#include "datafile/field_table.h"
#include "datafile/history_state.h"
#include "datafile/record_state.h"
#include "designer/designer_state.h"
#include "entry/actionfile_state.h"
#include "entry/entry_state.h"
#include "forms/form_state.h"
#include "interchange/import_state.h"
#include "interchange/transfer_state.h"
#include "macros/macro_state.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "reports/report_state.h"
#include "search/search_state.h"
#include "sort/sort_state.h"
#include "ui/keys.h"
#include "ui/screen/screen.h"
#include "ui/ui_state.h"

namespace vora {

struct Program {
    // Also connects key input to the macro recorder and player.
    explicit Program(platform::Console& console, platform::Clock clock = platform::Clock(true, ""));

    platform::Console* console;
    platform::Clock clock;

    Settings settings;
    ScreenState screen;
    KeyState keys;
    UiState ui;
    MacroState macros;
    FieldTable fields;
    RecordState records;
    HistoryState history;  // undo and redo of the open datafile's record changes
    CalcState calc;
    SearchState search;
    EntryState entry;
    DesignerState designer;
    ImportIntoState import;  // Shift-F5: the import the loop runs line by line
    TransferState transfer;
    ReportState report;
    SortState sort;
    ActionState action;
    FormState forms;
};

}  // namespace vora
