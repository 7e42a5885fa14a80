// Any file as the source of a new datafile: the field count the first line
// gives, the analysis pass, and the write pass that places every line by the
// measured widths must agree: every value fits (or was counted as cut in
// both passes), every line is one record, and the ScreenFile written for the
// layout reads back as the same fields.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/design_switch.h"
#include "datafile/field_table.h"
#include "datafile/screen_file.h"
#include "fuzz_input.h"
#include "interchange/delimited_text.h"
#include "interchange/import_new.h"
#include "platform/files.h"

namespace {

const std::string& Base() {
    static const std::string base = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "vora-fuzz-XXXXXX").string();
        if (!mkdtemp(dir.data())) std::abort();
        return dir + "/NEW";
    }();
    return base;
}

bool Blank(std::string_view record) { return record.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vora::ImportChanges changes;
    const std::string text =
        vora::DelimitedTextFromFile(std::string_view(reinterpret_cast<const char*>(data), size), changes);
    FUZZ_CHECK(text.size() <= size && changes.Unmapped <= static_cast<int>(text.size()));

    vora::DelimitedLayout layout;
    const vora::FieldCount counted = vora::CountDelimitedFields(text, layout.Fields);
    switch (counted) {
        case vora::FieldCount::Found: FUZZ_CHECK(layout.Fields >= 1 && layout.Fields <= vora::MaxFields); break;
        case vora::FieldCount::OneField: FUZZ_CHECK(layout.Fields == 1); break;
        default: FUZZ_CHECK(layout.Fields == 0); return 0;
    }

    int calls = 0, last = 0;
    vora::MeasureDelimitedText(text, layout, changes, [&](int n) {
        FUZZ_CHECK(n > last);
        last = n;
        ++calls;
    });
    const int n = layout.Fields;
    FUZZ_CHECK(layout.Width.size() == static_cast<size_t>(n) + 1 && layout.Records >= 1 && calls <= layout.Records);
    int length = 0;
    for (int k = 1; k <= n; ++k) {
        const int w = layout.Width[static_cast<size_t>(k)];
        FUZZ_CHECK(w >= 1 && w <= vora::MaxImportWidth);
        length += w;
    }
    FUZZ_CHECK(layout.RecordLength == length);

    // The write pass, as the record file is built: the same lines, and the
    // same values cut and lines with extra items as the analysis counted.
    vora::ImportChanges placed;
    std::string stored;
    size_t pos = 0;
    std::string line;
    int records = 0;
    while (vora::NextDelimitedLine(text, pos, line)) {
        const std::vector<std::string> values = vora::ParseDelimitedLine(line, n, layout.Width, &placed);
        size_t bytes = 0;
        for (int k = 1; k <= n; ++k) bytes += values[static_cast<size_t>(k)].size();
        FUZZ_CHECK(bytes == static_cast<size_t>(layout.RecordLength));
        for (int k = 1; k <= n; ++k) stored += values[static_cast<size_t>(k)];
        if (records == 0 && counted == vora::FieldCount::Found)
            FUZZ_CHECK(vora::SplitDelimitedLine(line).size() == static_cast<size_t>(n));
        ++records;
    }
    FUZZ_CHECK(records == layout.Records && placed.Cut == changes.Cut && placed.ExtraItems == changes.ExtraItems);

    const std::string screen = vora::NewScreenFileText(layout);
    vora::FieldTable t;
    FUZZ_CHECK(vora::ParseScreenFile(screen, t, vora::LoadPurpose::DataEntry));
    FUZZ_CHECK(t.FieldCount == n && t.RecordLength == layout.RecordLength && t.MacroCount == 0);
    for (int k = 1; k <= n; ++k) {
        FUZZ_CHECK(t.At(k).Name == "F" + std::to_string(k) + ":");
        FUZZ_CHECK(t.At(k).Width == layout.Width[static_cast<size_t>(k)]);
        FUZZ_CHECK(t.At(k).Row >= 1 && t.At(k).Row <= 24);
    }

    // The datafile built: those records (less a blank tail) and that ScreenFile.
    FUZZ_CHECK(vora::BuildDatafile(Base(), text, layout) == vora::BuildResult::Built);
    const size_t L = static_cast<size_t>(layout.RecordLength);
    while (stored.size() >= L && Blank(std::string_view(stored).substr(stored.size() - L))) stored.resize(stored.size() - L);
    FUZZ_CHECK(vora::platform::ReadWholeFile(vora::DatafilePath(Base(), vora::FileOfDatafile::Records)) == stored);
    FUZZ_CHECK(vora::platform::ReadWholeFile(vora::DatafilePath(Base(), vora::FileOfDatafile::Screen)) == screen);
    return 0;
}
