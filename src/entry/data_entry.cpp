#include "entry/data_entry.h"

#include "app/control.h"
#include "app/program.h"
#include "datafile/screen_file.h"

namespace vora {

void DataEntryScreen(Program& p) {
    ClearScreen(p, p.settings.TextAttr);
    p.records.CurrentRecord = p.records.NextRecordNumber;
    DrawRecordScreen(p);
    for (;;) {
        KeyPair k = GetKey(p);
        if (k.first == key::Esc) ReturnToOpeningMenu();
    }
}

}  // namespace vora
