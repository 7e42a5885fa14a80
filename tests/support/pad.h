// Field values as records hold them: cut or filled with blanks to a width.
#pragma once

#include <string>

namespace vora::testing {

inline std::string Pad(std::string s, size_t width) {
    s.resize(width, ' ');
    return s;
}

}  // namespace vora::testing
