// Any bytes as a ScreenFile: parsing must never crash, and what it accepts
// must be a consistent table.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "datafile/field_table.h"
#include "datafile/screen_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (auto purpose : {vora::LoadPurpose::DataEntry, vora::LoadPurpose::Designer}) {
        vora::FieldTable t;
        if (!vora::ParseScreenFile(bytes, t, purpose)) continue;
        int length = 0;
        for (int i = 1; i <= t.FieldCount; ++i) {
            if (static_cast<int>(t.At(i).Value.size()) != t.At(i).Width) std::abort();
            if (t.At(i).Row > 24) std::abort();
            length += t.At(i).Width;
        }
        if (length != t.RecordLength || t.MacroCount > 25) std::abort();
    }
    vora::MacroSectionOffset(bytes, 3);
    return 0;
}
