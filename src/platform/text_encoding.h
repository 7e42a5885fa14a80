// Text written by other programs: a file that is valid UTF-8 and holds
// characters beyond ASCII, or that begins with a UTF-8 byte-order mark, is
// read as UTF-8 and turned into code page 437; anything else is taken as code
// page 437 already.
#pragma once

#include <string>
#include <string_view>

namespace vora::platform {

struct ForeignText {
    std::string Cp437;   // the text in code page 437, byte-order mark dropped
    bool WasUtf8 = false;
    int Unmapped = 0;    // characters code page 437 lacks, each now "?"
};

ForeignText DecodeForeignText(std::string_view bytes);
// The same, decoding in the buffer it is given: a large file is held once.
ForeignText DecodeForeignText(std::string&& bytes);

// The pieces of that rule, for text read a line at a time.
bool IsAllAscii(std::string_view text);
bool IsValidUtf8(std::string_view text);
inline constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// Decodes UTF-8 `text` to code page 437 in place; a byte that starts no
// valid sequence is kept as a code page 437 code. Returns the number of
// characters code page 437 lacks, each now "?".
int Utf8ToCp437InPlace(std::string& text);

// The character set of a text file the program writes.
enum class Charset { Cp437, Utf8 };

// Appends code page 437 text as a file in `charset` holds it. Control codes
// (below 32) stay as they are: line ends, form feeds and printer codes.
void AppendInCharset(std::string& out, std::string_view cp437, Charset charset);
std::string TextInCharset(std::string_view cp437, Charset charset);

}  // namespace vora::platform
