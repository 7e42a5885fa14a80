// Capitals of the ASCII letters only: the bytes of code page 437 above 127
// stand for other letters and are left as they are.
#pragma once

#include <string>
#include <string_view>

namespace vora::platform {

inline std::string AsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace vora::platform
