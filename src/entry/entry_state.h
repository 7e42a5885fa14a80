// The data entry loop: the cursor, the field being edited, the last key and
// the passes that drive the records from outside the loop.
#pragma once

#include <cstdint>
#include <string>

#include "interchange/import_state.h"

namespace vora {

struct EntryState {
    int CurrentField = 1;
    int CursorOffset = 0;      // 0-based; equal to the width just after the last character
    bool InsertMode = false;
    std::string FieldModeText = "Text/Numeric ";

    // The field left last: its label is redrawn in the normal colours when
    // the cursor moves on, and a date field's value is normalised.
    int leftField = 0;
    int leftDateField = 0;
    std::string leftLabel;
    int leftLabelRow = 0, leftLabelCol = 0;

    // The list mark is recomputed only when the cursor has moved to another field.
    bool recomputeListMark = true;
    std::string listMark = "    ";

    std::string KeyStr;  // the key just read: one character, or NUL and the scan code
    int ExtKey = 0;      // its scan code, 0 for a one-character key

    std::string LastAnswer = "\r";  // the answer to the last yes/no question

    // Passes that drive the records themselves: while one runs, showing a
    // record returns to it instead of to the top of the loop.
    bool ImportRunning = false;
    bool ReplaceRunning = false;
    bool ExportAllRunning = false;

    ImportIntoState import;  // Shift-F5: the import the loop runs line by line
};

}  // namespace vora
