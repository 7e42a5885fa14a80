/*
 * Decides whether foreign bytes are UTF-8 or code page 437 and converts between the two.
 * DecodeForeignText looks for a byte-order mark, then uses the ASCII and validity checks, and
 * hands UTF-8 to Utf8ToCp437InPlace. AppendInCharset goes the other way for output, and
 * TextInCharset wraps it.
 */
#include "platform/text_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/cp437.h"

namespace vora::platform {

bool IsValidUtf8(std::string_view text) {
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

bool IsAllAscii(std::string_view text) {
    // Eight bytes at a time: any high bit among them is a byte beyond ASCII.
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        // memcpy reads the word without needing aligned data, and the mask tests the top bit of
        // all eight bytes in either byte order.
        std::memcpy(&word, text.data() + i, sizeof word);
        if (word & 0x8080808080808080ULL) return false;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

ForeignText DecodeForeignText(std::string_view bytes) { return DecodeForeignText(std::string(bytes)); }

ForeignText DecodeForeignText(std::string&& bytes) {
    ForeignText out;
    const bool marked = std::string_view(bytes).substr(0, ByteOrderMark.size()) == ByteOrderMark;
    // Marked text skips the validity check. Unmarked C3 A9 is valid and becomes one character,
    // while a lone 82 is not and stays as it is.
    if (!marked && (IsAllAscii(bytes) || !IsValidUtf8(bytes))) {
        out.Cp437 = std::move(bytes);
        return out;
    }
    out.WasUtf8 = true;
    if (marked) bytes.erase(0, ByteOrderMark.size());
    out.Unmapped = Utf8ToCp437InPlace(bytes);
    out.Cp437 = std::move(bytes);
    return out;
}

int Utf8ToCp437InPlace(std::string& text) {
    // Every sequence read gives one character, so the text written never
    // overtakes the text still to be read.
    int unmapped = 0;
    // The view points into text itself, so text must keep its size until the loop ends.
    std::string_view in(text);
    size_t put = 0;
    while (!in.empty()) {
        char32_t cp;
        const char first = in[0];
        const size_t used = static_cast<unsigned char>(first) < 0x80 ? 1 : DecodeUtf8(in, cp);
        char c = first;  // ASCII, or a stray byte kept as a code page 437 code
        // cp is read only for a longer sequence; used is 0 for a stray byte, which max below turns
        // into one byte of progress.
        if (used > 1) {
            if (auto code = UnicodeToCp437(cp)) {
                c = static_cast<char>(*code);
            } else {
                c = '?';
                ++unmapped;
            }
        }
        in.remove_prefix(std::max<size_t>(used, 1));
        text[put++] = c;
    }
    text.resize(put);
    return unmapped;
}

void AppendInCharset(std::string& out, std::string_view cp437, Charset charset) {
    if (charset == Charset::Cp437) {
        out += cp437;
        return;
    }
    for (char c : cp437) {
        const auto code = static_cast<uint8_t>(c);
        // Codes from 0x80 up take more than one byte in UTF-8, so the output can outgrow the
        // input.
        if (code < 0x80) out += c;
        else AppendUtf8(out, Cp437ToUnicode(code));
    }
}

std::string TextInCharset(std::string_view cp437, Charset charset) {
    std::string out;
    AppendInCharset(out, cp437, charset);
    return out;
}

}  // namespace vora::platform
