// Code page 437 and Unicode, both ways. Codes 1-31 and 127 are the PC's
// glyphs, 255 is a no-break space and 0 a blank, so that no control byte is
// ever written to a terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vora::platform {

char32_t Cp437ToUnicode(uint8_t code);
std::optional<uint8_t> UnicodeToCp437(char32_t cp);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);
// Writes `cp` as UTF-8 at `out`, which has room for four bytes; returns the end.
char* PutUtf8(char* out, char32_t cp);

// CP437 bytes to UTF-8 text.
std::string Cp437ToUtf8(std::string_view cp437);

// UTF-8 text to CP437 bytes; characters without a CP437 code become '?'.
// Bytes that are not valid UTF-8 are taken as CP437 codes unchanged.
std::string Utf8ToCp437(std::string_view utf8);

// Decodes one UTF-8 sequence at the front of `text`; returns the number of
// bytes used (0 when the sequence is incomplete or invalid: overlong forms
// and surrogates are invalid).
size_t DecodeUtf8(std::string_view text, char32_t& cp);

}  // namespace vora::platform
