// The record on the data entry screen: drawing it, moving between records,
// saving and deleting, with the messages the user sees.
#pragma once

#include <cstdint>
#include <string_view>

#include "program/control.h"

namespace vora {

struct Program;

// What the user is told when the record file holds the most records it can.
inline constexpr const char* FileFullMessage = "Maximum file size is 32,767 records.";

// The labels, the field values, the header and the bottom line.
void DrawRecordScreen(Program& p);
// Draws a text that leaves the record screen's header, labels and bottom
// line as they stand: a field's value, the label of the field entered or
// left, the prompt and status lines, the record number. Drawing the record
// screen again after only such draws draws the values alone.
void PutBesideLabels(Program& p, int row, int col, std::string_view text, uint8_t attr);
// The current record's number at the right of the bottom line.
void DrawRecordNumber(Program& p);

// Splits StoredRecord into the fields unless it is already shown, and redraws.
void ShowRecord(Program& p);
// Reads the current record afresh and shows it.
void ReadCurrentRecord(Program& p);

// Move with wrap-around and show the record; the loop goes back to its top.
Next PrevRecord(Program& p);
Next NextRecord(Program& p);

// Writes the values on screen as the current record, or appends them when
// the current record is the new one. When another copy of the program
// changed or deleted the record since it was read, asks whether to save the
// values as a new record instead. Returns false when nothing was stored (a
// write error, the record limit, the datafile replaced, or the user kept the
// values on screen); the values then stay unsaved.
bool SaveRecord(Program& p);

// Asks and deletes the current record by moving the last record into its
// place; a record another copy changed or deleted meanwhile is not deleted
// (a note says so). The caller then runs NextRecord. False when the answer
// was not "Y": nothing was deleted and the values on screen are as they were.
bool DeleteRecord(Program& p);

// At opening: a note when the RecordFile holds more records than can be
// changed (a file made elsewhere).
void NoteRecordLimit(Program& p);

}  // namespace vora
