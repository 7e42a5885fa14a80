// The data entry loop: the cursor, the field being edited and the last answer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vora {

struct EntryState {
    int CurrentField = 1;
    int CursorOffset = 0;      // 0-based; equal to the width just after the last character
    bool InsertMode = false;
    std::string FieldModeText = "Text/Numeric ";

    // The field left last: its label is redrawn in the normal colours when
    // the cursor moves on, and a date field's value is normalised if it was
    // changed there (what the cursor merely passed over stays as stored).
    int LeftField = 0;
    int LeftDateField = 0;
    std::string LeftDateValue;  // the date field's value when it was entered
    // The date field under the cursor held a value that is no date in the
    // date format; the status line says so.
    bool DateMisfit = false;
    int StatusLength = 0;  // characters of row 24 the last status line took
    // Kept, so that building the status line for each record allocates nothing.
    std::string StatusLine;
    std::string LeftLabel;
    int LeftLabelRow = 0, LeftLabelCol = 0;

    // The list mark is recomputed only when the cursor has moved to another field.
    bool RecomputeListMark = true;
    std::string ListMark = "    ";

    std::string LastAnswer = "\r";  // the answer to the last yes/no question

    // The datafile's name as the bottom line shows it, and the name it was made from.
    std::string BottomName = std::string(12, ' '), BottomNameOf;

    // Which labels and values of the fields the record screen draws: in a
    // wide layout many fields share a place, and a draw that later draws
    // cover wholly changes no cell (record_view/field_draw_plan.h).
    struct FieldDrawPlan {
        std::vector<long> Shape;     // each field's row, column, label and value lengths, then the header's
        std::vector<uint8_t> Draws;  // each field's draws: DrawLabel, DrawValue
        // The header and labels lie on rows 1 to 22, no two of them share a
        // cell, no value drawn before a label covers it and no value lies on
        // row 25: drawing the values alone over a record screen left as
        // drawn gives the same cells.
        bool LabelsApart = false;
        uint64_t Made = 0;  // counts the plans made
    } DrawPlan;
    // The screen's write count when the record screen's header, labels and
    // bottom line were last known to stand as drawn (with the field entered
    // highlighted); anything else drawn since makes the count move on.
    uint64_t LabelsStandAt = ~uint64_t{0};
    // The record number last drawn, its attribute, and the screen's write
    // count just after: nothing drawn since, it still stands.
    int NumberDrawn = 0;
    uint8_t NumberAttr = 0;
    uint64_t NumberDrawnAt = ~uint64_t{0};
};

}  // namespace vora
