// The data entry screen: the record editing loop of the open datafile.
#pragma once

#include "program/control.h"

namespace vora {

struct Program;

// Runs the data entry screen of the open datafile until a command leaves it:
// returns OpeningMenu, OpenOther or EndProgram, never Stay or TopOfLoop.
Next DataEntryScreen(Program& p);

// Moves the cursor into CurrentField (skipping fields of width 0) at
// CursorOffset: the label, prompt and status line are redrawn.
void EnterField(Program& p);
// Enters field 1 at its start.
void EnterFirstField(Program& p);

// Redraws the current field's prompt on row 23 and the status line on row 24.
void DrawPromptAndStatus(Program& p);
// Makes the next status line recompute the list mark (after a list command).
void RecomputeListMarks(Program& p);

// The question asked before a command leaves an unsaved record. Returns
// false when the user cancels the command (Esc, or a save that failed).
bool AskSaveBeforeLeaving(Program& p);

// Puts the screen cursor at CursorOffset within the current field.
void PlaceFieldCursor(Program& p);

}  // namespace vora
