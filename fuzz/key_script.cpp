// Any text as a key script: the parser must never crash, and a script it
// rejects must name a position inside the text.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<vora::platform::ScriptStep> steps;
    vora::platform::ScriptError err;
    if (!vora::platform::ParseKeyScript(text, steps, err)) {
        if (err.Position >= size) std::abort();
    } else {
        for (const auto& s : steps)
            if (s.Kind == vora::platform::ScriptStep::Kind::Key) (void)vora::platform::KeyName(s.Key);
    }
    return 0;
}
