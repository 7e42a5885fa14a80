// Any text read as delimited lines, and any values exported: every line read
// is one record (never empty, no line end inside), its items and the values
// placed from them stay within the line and the field widths, and exported
// records read back as the values they were made of.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "interchange/delimited_text.h"
#include "platform/text_encoding.h"

namespace {

using vora::fuzz::FuzzInput;

// A value as an export line holds it: quotes as apostrophes, line ends and
// NULs as blanks, trailing blanks cut.
std::string Exported(std::string v) {
    for (char& c : v) {
        if (c == '"') c = '\'';
        if (c == '\0' || c == '\r' || c == '\n') c = ' ';
    }
    while (!v.empty() && v.back() == ' ') v.pop_back();
    return v;
}

void ExportRoundTrip(FuzzInput& in) {
    std::vector<std::vector<std::string>> records(static_cast<size_t>(in.Int(1, 4)));
    const int fields = in.Int(1, 6);
    std::string text;
    for (auto& r : records) {
        for (int k = 0; k < fields; ++k) r.push_back(in.String(24));
        std::vector<std::string_view> views(r.begin(), r.end());
        vora::AppendExportLine(text, views);
    }
    // The same values stored as records of fields 24 bytes wide, one record
    // after another in a buffer of their exact size: the same lines.
    std::vector<vora::FieldPlace> places;
    for (int k = 0; k < fields; ++k) places.push_back({static_cast<size_t>(k) * 24, 24});
    std::vector<char> stored;
    for (const auto& r : records)
        for (const std::string& v : r) {
            stored.insert(stored.end(), v.begin(), v.end());
            stored.insert(stored.end(), 24 - v.size(), ' ');
        }
    const vora::RecordLineWriter writer(places, vora::platform::Charset::Cp437);
    const size_t length = static_cast<size_t>(fields) * 24;
    std::string fromRecords;
    for (size_t at = 0; at < stored.size(); at += length) {
        const size_t end = fromRecords.size();
        fromRecords.resize(end + writer.MaxLineBytes(length));
        char* written = writer.Write(fromRecords.data() + end, std::string_view(stored.data() + at, length),
                                     stored.size() - at);
        fromRecords.resize(static_cast<size_t>(written - fromRecords.data()));
    }
    FUZZ_CHECK(fromRecords == text);
    // Bytes that happen to form UTF-8 are read as UTF-8 by the import, as any
    // file from another program would be.
    vora::ImportChanges changes;
    const std::string read = vora::DelimitedTextFromFile(text, changes);
    if (read != text) return;
    FUZZ_CHECK(changes.Unmapped == 0);
    size_t pos = 0;
    std::string line;
    int joined = 0;
    for (const auto& r : records) {
        FUZZ_CHECK(vora::NextDelimitedLine(text, pos, line, &joined));
        std::vector<std::string> want;
        for (const std::string& v : r) want.push_back(Exported(v));
        FUZZ_CHECK(vora::SplitDelimitedLine(line) == want);
        // Into fields as wide as the values: placed whole, nothing cut.
        std::vector<int> widths(1, 0);
        for (const std::string& v : want) widths.push_back(static_cast<int>(v.size()));
        vora::ImportChanges placed;
        const std::vector<std::string> values = vora::ParseDelimitedLine(line, fields, widths, &placed);
        FUZZ_CHECK(placed.Cut == 0 && placed.ExtraItems == 0);
        for (int k = 1; k <= fields; ++k) FUZZ_CHECK(values[static_cast<size_t>(k)] == want[static_cast<size_t>(k - 1)]);
    }
    FUZZ_CHECK(!vora::NextDelimitedLine(text, pos, line, &joined) && joined == 0);
}

void ReadAnyText(FuzzInput& in) {
    const int fields = in.Int(0, 8);
    std::vector<int> widths(1, 0);
    for (int k = 1; k <= fields; ++k) widths.push_back(in.Int(0, 40));
    const size_t chunk = static_cast<size_t>(in.Int(1, 9));
    const std::string_view text = in.Rest();
    const size_t breaks = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    size_t pos = 0, lines = 0;
    std::string line;
    int joined = 0;
    vora::ImportChanges changes;
    for (;;) {
        const size_t before = pos;
        const int joinedBefore = joined;
        if (!vora::NextDelimitedLine(text, pos, line, &joined)) break;
        FUZZ_CHECK(pos > before && pos <= text.size());
        FUZZ_CHECK(!line.empty() && line.find_first_of("\r\n") == std::string::npos);
        FUZZ_CHECK(line.size() <= pos - before);
        ++lines;

        vora::DelimitedItems items(line);
        std::string value;
        size_t count = 0, total = 0;
        bool unclosed = false;
        while (items.Next(value)) {
            FUZZ_CHECK(value.find('\0') == std::string::npos && value.size() <= line.size());
            total += value.size();
            unclosed = items.lastUnclosed();
            ++count;
        }
        FUZZ_CHECK(total <= line.size());
        FUZZ_CHECK(count >= 1 && count <= static_cast<size_t>(std::count(line.begin(), line.end(), ',')) + 1);
        // A line joined across line breaks ends where its quoted value closed.
        if (joined > joinedBefore) FUZZ_CHECK(!unclosed);

        const int cutBefore = changes.Cut, extraBefore = changes.ExtraItems;
        const std::vector<std::string> values = vora::ParseDelimitedLine(line, fields, widths, &changes);
        FUZZ_CHECK(values.size() == static_cast<size_t>(fields) + 1);
        for (int k = 1; k <= fields; ++k)
            FUZZ_CHECK(values[static_cast<size_t>(k)].size() == static_cast<size_t>(widths[static_cast<size_t>(k)]));
        FUZZ_CHECK(changes.Cut - cutBefore <= fields && changes.ExtraItems - extraBefore <= 1);
    }
    FUZZ_CHECK(pos == text.size());
    FUZZ_CHECK(lines <= breaks + 1 && static_cast<size_t>(joined) <= breaks);

    // Read as a stream in small pieces: the same lines, one reader throughout.
    vora::StringSource source(text);
    vora::DelimitedLines stream(source, SIZE_MAX, chunk);
    size_t again = 0, at = 0;
    std::string fromStream, fromText;
    while (stream.Next(fromStream)) {
        FUZZ_CHECK(vora::NextDelimitedLine(text, at, fromText) && fromText == fromStream);
        ++again;
    }
    FUZZ_CHECK(again == lines && stream.joinedBreaks() == joined && !stream.tooLong());
    FUZZ_CHECK(vora::ImportChangesNote(changes).size() < 400);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    if (in.Int(0, 3) == 0) ExportRoundTrip(in);
    else ReadAnyText(in);
    return 0;
}
