// The datafile context: what the datafile layer works on. The open
// datafile's name, its FieldTable and its record state, and the clock that
// ages the record cache.
#pragma once

#include <string>

#include "datafile/field_table.h"
#include "datafile/history_state.h"
#include "datafile/record_state.h"
#include "platform/clock.h"

namespace vora {

// The settings the datafile layer reads; a part of the program's Settings.
struct DatafileSettings {
    std::string DatafileName;  // the open datafile: its path without an extension
};

struct DatafileContext {
    DatafileContext(const platform::Clock& clock, const DatafileSettings& settings)
        : Clock(clock), Settings(settings) {}

    const platform::Clock& Clock;
    const DatafileSettings& Settings;
    FieldTable Fields;
    RecordState Records;
    HistoryState History;  // undo and redo of the open datafile's record changes
};

}  // namespace vora
