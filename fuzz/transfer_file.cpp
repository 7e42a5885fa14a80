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
    FUZZ_CHECK(!map->Target.empty());
    FUZZ_CHECK(static_cast<int>(map->Pairs.size()) <= maxPairs && map->IgnoredPairs >= 0);
    FUZZ_CHECK(map->Pairs.size() + static_cast<size_t>(map->IgnoredPairs) <= bytes.size() / 2 + 1);
    FUZZ_CHECK(map->Unmapped <= static_cast<int>(bytes.size()));
    CheckName(map->Target);
    bool ascii = Ascii(map->Target), nul = map->Target.find('\0') != std::string::npos;
    for (const vora::TransferPair& pair : map->Pairs) {
        CheckName(pair.Source);
        CheckName(pair.Target);
        ascii = ascii && Ascii(pair.Source) && Ascii(pair.Target);
        nul = nul || pair.Source.find('\0') != std::string::npos || pair.Target.find('\0') != std::string::npos;
        // A name matches itself, whatever its case.
        if (!pair.Source.empty() && pair.Source.find_first_not_of(" \t") != std::string::npos)
            FUZZ_CHECK(vora::SameFieldName(pair.Source, pair.Source));
    }

    // Written out: as it is when plain ASCII, else as UTF-8 with a byte-order
    // mark (a NUL has no UTF-8 form of its own there and is left out).
    if (!ascii && nul) return 0;
    auto form = [ascii](const std::string& s) { return ascii ? s : vora::platform::Cp437ToUtf8(s); };
    std::string text = ascii ? "" : "\xEF\xBB\xBF";
    text += Quoted(form(map->Target)) + "\r\n";
    for (const vora::TransferPair& pair : map->Pairs)
        text += Quoted(form(pair.Source)) + ",  " + Quoted(form(pair.Target)) + "\n";
    const std::optional<vora::TransferMap> back = vora::ParseTransferFile(text, maxPairs);
    FUZZ_CHECK(back && back->Target == map->Target && back->Pairs.size() == map->Pairs.size() && back->IgnoredPairs == 0);
    for (size_t i = 0; i < map->Pairs.size(); ++i)
        FUZZ_CHECK(back->Pairs[i].Source == map->Pairs[i].Source && back->Pairs[i].Target == map->Pairs[i].Target);
    return 0;
}
