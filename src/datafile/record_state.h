// The open RecordFile, its record count, the block cache and the record order.
#pragma once

namespace vora {

struct RecordState {
    int CurrentRecord = 0;     // the record on screen
    int RecordCount = 0;       // records in the file
    int NextRecordNumber = 1;  // RecordCount + 1: the empty new record
};

}  // namespace vora
