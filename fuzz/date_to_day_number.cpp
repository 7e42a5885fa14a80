// Any text read as a date in any format must give a day number without a
// crash; in the usual formats every valid date written reads back as itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dates/dates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static const char* const kForms[] = {"MM/DD/YYYY", "DD-MM-YYYY", "YYYY/MM/DD", "DD/MM/YYYY", "YYYY-MM-DD"};
    const uint8_t selector = data[0];
    bytes.remove_prefix(1);

    // A format of its own from the input ("FORM|TEXT"), or one of the usual ones.
    std::string_view form = kForms[selector % 5];
    const size_t bar = bytes.find('|');
    const bool ownForm = selector >= 128 && bar != std::string_view::npos && bar <= 10;
    if (ownForm) {
        form = bytes.substr(0, bar);
        bytes.remove_prefix(bar + 1);
    }
    const int32_t n = vora::DateToDayNumber(bytes, form, 1991);
    const std::string text = vora::FormatDayNumber(n, form);
    if (n <= 0 && !text.empty()) std::abort();
    // Valid dates: years of up to four digits.
    static const int32_t kLast = vora::DateToDayNumber("12/31/9999", "MM/DD/YYYY", 1991);
    if (!ownForm && n > 0 && n <= kLast && vora::DateToDayNumber(text, form, 1991) != n) std::abort();
    return 0;
}
