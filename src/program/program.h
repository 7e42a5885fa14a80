// The program context: every subsystem's state, gathered in one place and
// handed to the code that needs it. A test starts from a fresh Program.
// The layers below the program are handed only their own context (ui: the
// ScreenContext, the datafile layer: the DatafileContext, calc and dates:
// the CalcContext and DateContext), and a Program is each of them.
#pragma once

#include <memory>

#include "calc/calc_context.h"
#include "datafile/datafile_context.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "program/actionfile_state.h"
#include "program/designer_state.h"
#include "program/entry_state.h"
#include "program/form_state.h"
#include "program/import_state.h"
#include "program/macro_state.h"
#include "program/report_state.h"
#include "program/search_state.h"
#include "program/settings.h"
#include "program/sort_state.h"
#include "program/transfer_state.h"
#include "ui/screen_context.h"

namespace vora {

// The parts more than one layer reads: a base of their own, so that they are
// made before the contexts that refer to them.
struct ProgramShared {
    explicit ProgramShared(platform::Clock clock) : Clock(clock) {}

    platform::Clock Clock;
    vora::Settings Settings;
};

// From the contexts: console, screen, keys and ui (ScreenContext); fields
// and records (DatafileContext); calc (CalcContext).
struct Program : ProgramShared, ScreenContext, DatafileContext, CalcContext {
    // Also connects key input to the macro recorder and player.
    explicit Program(platform::Console& console, platform::Clock clock = platform::Clock(true, ""));
    // The contexts refer to its parts.
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The owners; the contexts' members of these names refer to them.
    using ProgramShared::Clock;
    using ProgramShared::Settings;
    using DatafileContext::Fields;

    MacroState Macros;
    SearchState Search;
    EntryState Entry;
    DesignerState Designer;
    ImportIntoState Import;  // Shift-F5: the import the loop runs line by line
    TransferState Transfer;
    ReportState Report;
    SortState Sort;
    ActionState Action;
    FormState Forms;
};

}  // namespace vora
