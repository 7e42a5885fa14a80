// Any text as the fixed starting moment (VORA_NOW): a moment accepted must
// be the one written, and its own text must be accepted as the same moment.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clock.h"

namespace {

std::string Text(const vora::platform::DateTime& d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", d.Year, d.Month, d.Day, d.Hour, d.Minute,
                  d.Second);
    return buf;
}

// YYYY-MM-DDTHH:MM:SS with digits only.
bool Canonical(const std::string& s) {
    static const char Form[] = "9999-99-99T99:99:99";
    if (s.size() != sizeof Form - 1) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (Form[i] == '9' ? (s[i] < '0' || s[i] > '9') : s[i] != Form[i]) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.empty() || text.find('\0') != std::string::npos) return 0;  // empty means the system clock
    bool ok = false;
    vora::platform::Clock clock(true, text, &ok);
    if (!ok) return 0;
    const vora::platform::DateTime now = clock.Now();
    if (Canonical(text) && Text(now) != text) {
        std::fprintf(stderr, "%s was taken as %s\n", text.c_str(), Text(now).c_str());
        std::abort();
    }
    bool again = false;
    vora::platform::Clock same(true, Text(now), &again);
    if (!again || Text(same.Now()) != Text(now)) std::abort();
    return 0;
}
