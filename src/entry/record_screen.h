// The record on the data entry screen: drawing it, moving between records,
// saving and deleting, with the messages the user sees.
#pragma once

#include "app/control.h"

namespace vora {

struct Program;

// What the user is told when the record file holds the most records it can.
inline constexpr const char* kFileFullMessage = "Maximum file size is 32,767 records.";

// The labels, the field values, the header and the bottom line.
void DrawRecordScreen(Program& p);

// Splits StoredRecord into the fields unless it is already shown, and redraws.
void ShowRecord(Program& p);
// Reads the current record afresh and shows it.
void ReadCurrentRecord(Program& p);

// Move with wrap-around and show the record; the loop goes back to its top.
Next PrevRecord(Program& p);
Next NextRecord(Program& p);

// Writes the values on screen as the current record, or appends them when
// the current record is the new one. Returns false when nothing was stored
// (a write error, or the record limit); the values then stay unsaved.
bool SaveRecord(Program& p);

// Asks and deletes the current record by moving the last record into its
// place; the caller then runs NextRecord. False when the answer was not
// "Y": nothing was deleted and the values on screen are as they were.
bool DeleteRecord(Program& p);

}  // namespace vora
