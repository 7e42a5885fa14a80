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
    FUZZ_CHECK(t.cp437.size() <= bytes.size());
    FUZZ_CHECK(t.unmapped >= 0 && static_cast<size_t>(t.unmapped) <= static_cast<size_t>(std::count(
                                                                     t.cp437.begin(), t.cp437.end(), '?')));
    const bool marked = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    if (!t.wasUtf8) FUZZ_CHECK(!marked && t.cp437 == bytes && t.unmapped == 0);
    if (t.wasUtf8) FUZZ_CHECK(t.cp437 == vora::platform::Utf8ToCp437(marked ? bytes.substr(3) : bytes));
    if (t.wasUtf8 && !marked) FUZZ_CHECK(vora::platform::DecodeForeignText("\xEF\xBB\xBF" + std::string(bytes)).cp437 == t.cp437);

    // The bytes as code page 437 text, written as UTF-8: read back whole.
    // Code 0 is written as a blank, like the terminal shows it.
    std::string cp437(bytes);
    std::replace(cp437.begin(), cp437.end(), '\0', ' ');
    const std::string utf8 = vora::platform::Cp437ToUtf8(cp437);
    for (const std::string& file : {"\xEF\xBB\xBF" + utf8, utf8}) {
        const vora::platform::ForeignText back = vora::platform::DecodeForeignText(file);
        FUZZ_CHECK(back.cp437 == cp437 && back.unmapped == 0);
    }
    return 0;
}
