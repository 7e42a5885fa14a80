// The current field of the record view: entering it, the cursor in it, the
// prompt and status lines under it, and the question asked before a command
// leaves an unsaved record.
#pragma once

#include <string>

namespace vora {

struct Program;

// Moves the cursor into CurrentField (skipping fields of width 0) at
// CursorOffset: the label, prompt and status line are redrawn.
void EnterField(Program& p);
// Enters field 1 at its start.
void EnterFirstField(Program& p);

// Redraws the current field's prompt on row 23 and the status line on row 24.
void DrawPromptAndStatus(Program& p);
// Makes the next status line recompute the list mark (after a list command).
void RecomputeListMarks(Program& p);

// Takes a one-character yes/no answer in capitals; Esc gives "".
// The answer is kept as the last one given.
std::string AskYesNo(Program& p, const std::string& question, const char* preset);

// The question asked before a command leaves an unsaved record. Returns
// false when the user cancels the command (Esc, or a save that failed).
bool AskSaveBeforeLeaving(Program& p);

// Puts the screen cursor at CursorOffset within the current field.
void PlaceFieldCursor(Program& p);

}  // namespace vora
