// Any bytes as text from another program: the code page 437 text is never
// longer than the bytes, is the bytes themselves unless they were read as
// UTF-8, counts each character it could not map as one "?", and any code
// page 437 text written as UTF-8 (with or without a byte-order mark) is read
// back as itself.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "platform/cp437.h"
#include "platform/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const vora::platform::ForeignText t = vora::platform::DecodeForeignText(bytes);
    FUZZ_CHECK(t.Cp437.size() <= bytes.size());
    FUZZ_CHECK(t.Unmapped >= 0 && static_cast<size_t>(t.Unmapped) <= static_cast<size_t>(std::count(
                                                                     t.Cp437.begin(), t.Cp437.end(), '?')));
    const bool marked = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    if (!t.WasUtf8) FUZZ_CHECK(!marked && t.Cp437 == bytes && t.Unmapped == 0);
    if (t.WasUtf8) FUZZ_CHECK(t.Cp437 == vora::platform::Utf8ToCp437(marked ? bytes.substr(3) : bytes));
    if (t.WasUtf8 && !marked) FUZZ_CHECK(vora::platform::DecodeForeignText("\xEF\xBB\xBF" + std::string(bytes)).Cp437 == t.Cp437);

    // The bytes as code page 437 text, written as UTF-8: read back whole.
    // Code 0 is written as a blank, like the terminal shows it.
    std::string cp437(bytes);
    std::replace(cp437.begin(), cp437.end(), '\0', ' ');
    const std::string utf8 = vora::platform::Cp437ToUtf8(cp437);
    for (const std::string& file : {"\xEF\xBB\xBF" + utf8, utf8}) {
        const vora::platform::ForeignText back = vora::platform::DecodeForeignText(file);
        FUZZ_CHECK(back.Cp437 == cp437 && back.Unmapped == 0);
    }
    return 0;
}
