// Any bytes as a TransferFile: the target and every name read hold no line
// end and no blanks around them (when unquoted), the pairs kept and those
// past the limit add up, and the map written back as quoted items, one pair
// a line, reads back as the same map.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "interchange/transfer_file.h"
#include "platform/cp437.h"

namespace {

using vora::fuzz::FuzzInput;

void CheckName(const std::string& name) { FUZZ_CHECK(name.find_first_of("\r\n\x1A") == std::string::npos); }

bool Ascii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const int maxPairs = in.Int(0, 250);
    const std::string_view bytes = in.Rest();
    const std::optional<vora::TransferMap> map = vora::ParseTransferFile(bytes, maxPairs);
    if (!map) return 0;
    FUZZ_CHECK(!map->target.empty());
    FUZZ_CHECK(static_cast<int>(map->pairs.size()) <= maxPairs && map->ignoredPairs >= 0);
    FUZZ_CHECK(map->pairs.size() + static_cast<size_t>(map->ignoredPairs) <= bytes.size() / 2 + 1);
    FUZZ_CHECK(map->unmapped <= static_cast<int>(bytes.size()));
    CheckName(map->target);
    bool ascii = Ascii(map->target), nul = map->target.find('\0') != std::string::npos;
    for (const vora::TransferPair& pair : map->pairs) {
        CheckName(pair.source);
        CheckName(pair.target);
        ascii = ascii && Ascii(pair.source) && Ascii(pair.target);
        nul = nul || pair.source.find('\0') != std::string::npos || pair.target.find('\0') != std::string::npos;
        // A name matches itself, whatever its case.
        if (!pair.source.empty() && pair.source.find_first_not_of(" \t") != std::string::npos)
            FUZZ_CHECK(vora::SameFieldName(pair.source, pair.source));
    }

    // Written out: as it is when plain ASCII, else as UTF-8 with a byte-order
    // mark (a NUL has no UTF-8 form of its own there and is left out).
    if (!ascii && nul) return 0;
    auto form = [ascii](const std::string& s) { return ascii ? s : vora::platform::Cp437ToUtf8(s); };
    std::string text = ascii ? "" : "\xEF\xBB\xBF";
    text += Quoted(form(map->target)) + "\r\n";
    for (const vora::TransferPair& pair : map->pairs)
        text += Quoted(form(pair.source)) + ",  " + Quoted(form(pair.target)) + "\n";
    const std::optional<vora::TransferMap> back = vora::ParseTransferFile(text, maxPairs);
    FUZZ_CHECK(back && back->target == map->target && back->pairs.size() == map->pairs.size() && back->ignoredPairs == 0);
    for (size_t i = 0; i < map->pairs.size(); ++i)
        FUZZ_CHECK(back->pairs[i].source == map->pairs[i].source && back->pairs[i].target == map->pairs[i].target);
    return 0;
}
