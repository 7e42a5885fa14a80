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

ForeignText DecodeForeignText(std::string_view bytes) { return DecodeForeignText(std::string(bytes)); }

ForeignText DecodeForeignText(std::string&& bytes) {
    ForeignText out;
    std::string_view in(bytes);
    const bool marked = in.substr(0, kByteOrderMark.size()) == kByteOrderMark;
    if (marked) in.remove_prefix(kByteOrderMark.size());
    if (!marked && (AllAscii(in) || !ValidUtf8(in))) {
        out.cp437 = std::move(bytes);
        return out;
    }
    // Decoded in place: every sequence read gives one character, so the
    // text written never overtakes the text still to be read.
    out.wasUtf8 = true;
    size_t put = 0;
    while (!in.empty()) {
        char32_t cp;
        const char first = in[0];
        const size_t used = static_cast<unsigned char>(first) < 0x80 ? 1 : DecodeUtf8(in, cp);
        char c = first;  // ASCII, or a stray byte of a marked file kept as a code page 437 code
        if (used > 1) {
            if (auto code = UnicodeToCp437(cp)) {
                c = static_cast<char>(*code);
            } else {
                c = '?';
                ++out.unmapped;
            }
        }
        in.remove_prefix(std::max<size_t>(used, 1));
        bytes[put++] = c;
    }
    bytes.resize(put);
    out.cp437 = std::move(bytes);
    return out;
}

}  // namespace vora::platform
