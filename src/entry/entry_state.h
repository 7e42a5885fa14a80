// The data entry loop: the cursor, the field being edited and the last answer.
#pragma once

#include <cstdint>
#include <string>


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

    std::string LastAnswer = "\r";  // the answer to the last yes/no question
};

}  // namespace vora
