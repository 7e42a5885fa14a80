#include "record_view/date_keys.h"

#include "dates/dates.h"
#include "program/program.h"
#include "record_view/field_entry.h"

namespace vora {

void ReformatDateKey(Program& p) {
    EntryState& e = p.entry;
    FieldTable& t = p.fields;
    const size_t f = static_cast<size_t>(e.CurrentField);
    t.value[f] = ReformatDate(t.value[f]);
    PutText(p, t.row[f], t.column[f], t.value[f], p.settings.DataAttr);
    e.CursorOffset = t.width[f];
    e.InsertMode = false;
    SetCursorShape(p, CursorShape::Underline);
    p.records.RecordClean = false;
    PlaceFieldCursor(p);
}

void NormaliseDateField(Program& p, int field) {
    if (!IsDateField(p.fields, field)) return;
    std::string& value = p.fields.value[static_cast<size_t>(field)];
    value = NormaliseDateValue(p, value);
}

}  // namespace vora
