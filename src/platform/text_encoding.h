// Text written by other programs: a file that is valid UTF-8 and holds
// characters beyond ASCII, or that begins with a UTF-8 byte-order mark, is
// read as UTF-8 and turned into code page 437; anything else is taken as code
// page 437 already.
#pragma once

#include <string>
#include <string_view>

namespace vora::platform {

struct ForeignText {
    std::string cp437;   // the text in code page 437, byte-order mark dropped
    bool wasUtf8 = false;
    int unmapped = 0;    // characters code page 437 lacks, each now "?"
};

ForeignText DecodeForeignText(std::string_view bytes);
// The same, decoding in the buffer it is given: a large file is held once.
ForeignText DecodeForeignText(std::string&& bytes);

}  // namespace vora::platform
