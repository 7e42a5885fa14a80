#include "platform/text_encoding.h"

#include <algorithm>

#include "platform/cp437.h"

namespace vora::platform {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool ValidUtf8(std::string_view text) {
    while (!text.empty()) {
        if (static_cast<unsigned char>(text[0]) < 0x80) {
            text.remove_prefix(1);
            continue;
        }
        char32_t cp;
        const size_t used = DecodeUtf8(text, cp);
        if (used == 0) return false;
        text.remove_prefix(used);
    }
    return true;
}

bool AllAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

ForeignText DecodeForeignText(std::string_view bytes) {
    ForeignText out;
    const bool marked = bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark;
    if (marked) bytes.remove_prefix(kByteOrderMark.size());
    if (!marked && (AllAscii(bytes) || !ValidUtf8(bytes))) {
        out.cp437.assign(bytes);
        return out;
    }
    out.wasUtf8 = true;
    out.cp437.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t cp;
        const size_t used = static_cast<unsigned char>(bytes[0]) < 0x80 ? 1 : DecodeUtf8(bytes, cp);
        if (used == 1 && static_cast<unsigned char>(bytes[0]) < 0x80) {
            out.cp437.push_back(bytes[0]);
        } else if (used == 0) {
            // A marked file with a stray byte: keep it as a code page 437 code.
            out.cp437.push_back(bytes[0]);
        } else if (auto code = UnicodeToCp437(cp)) {
            out.cp437.push_back(static_cast<char>(*code));
        } else {
            out.cp437.push_back('?');
            ++out.unmapped;
        }
        bytes.remove_prefix(std::max<size_t>(used, 1));
    }
    return out;
}

}  // namespace vora::platform
