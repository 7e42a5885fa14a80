/*
 * Rewrites date values, for the key in the current field and for a field being left.
 * NormaliseDateField touches only the table; EnterField compares and draws the result.
 */
#include "record_view/date_keys.h"

#include "dates/dates.h"
#include "program/program.h"
#include "record_view/field_entry.h"
#include "record_view/record_screen.h"

namespace vora {

void ReformatDateKey(Program& p) {
    EntryState& e = p.Entry;
    FieldTable& t = p.Fields;
    FieldDef& f = t.At(e.CurrentField);
    f.Value = ReformatDate(f.Value);
    PutBesideLabels(p, f.Row, f.Column, f.Value, p.Settings.DataAttr);
    // One past the last character, where typing only sounds the bell.
    e.CursorOffset = f.Width;
    e.InsertMode = false;
    SetCursorShape(p, CursorShape::Underline);
    p.Records.RecordClean = false;
    PlaceFieldCursor(p);
}

void NormaliseDateField(Program& p, int field) {
    if (!IsDateField(p.Fields, field)) return;
    std::string& value = p.Fields.At(field).Value;
    value = NormaliseDateValue(p, value);
}

}  // namespace vora
