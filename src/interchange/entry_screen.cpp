/*
 * Makes record n current and draws it; ShownRecord stays 0 when the record comes back empty, as it
 * names stored records only.
 */
#include "interchange/entry_screen.h"

#include "app/program.h"
#include "datafile/record_file.h"
#include "datafile/screen_file.h"

namespace vora {

void ShowRecordInPlace(Program& p, int n) {
    RecordState& r = p.records;
    r.CurrentRecord = n;
    r.StoredRecord = GetRecord(p, n);
    r.RecordClean = true;
    r.ShownRecord = 0;
    SplitRecord(p, r.StoredRecord);
    if (!r.StoredRecord.empty()) r.ShownRecord = n;
    DrawRecordScreen(p);
}

}  // namespace vora
