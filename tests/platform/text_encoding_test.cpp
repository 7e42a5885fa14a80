/*
 * Checks that DecodeForeignText picks the encoding from the bytes alone: UTF-8 with non-ASCII
 * characters is converted to CP437, and the other inputs come back byte for byte.
 */
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

namespace vora::platform {
namespace {

struct Case {
    const char* Name;
    std::string Bytes;
    std::string Cp437;
    // False for plain ASCII, although it is valid UTF-8 too.
    bool Utf8;
    // Counts characters, not bytes: two three-byte sequences give two '?' and a count of 2.
    int Unmapped;
};

TEST(ForeignText, DecodesByContent) {
    const Case cases[] = {
        {"plain ASCII stays", "Smith,Jo\r\n", "Smith,Jo\r\n", false, 0},
        {"UTF-8 accents become CP437", "Jos\xC3\xA9 M\xC3\xBCller", "Jos\x82 M\x81ller", true, 0},
        {"byte-order mark dropped", "\xEF\xBB\xBF" "A,B", "A,B", true, 0},
        {"missing characters counted", "\xE2\x82\xAC 5 \xE2\x9C\x93", "? 5 ?", true, 2},
        {"invalid UTF-8 read as CP437", "Jos\x82 \x81", "Jos\x82 \x81", false, 0},
        {"NUL bytes kept", std::string("a\0b", 3), std::string("a\0b", 3), false, 0},
    };
    for (const Case& c : cases) {
        const ForeignText t = DecodeForeignText(c.Bytes);
        EXPECT_EQ(t.Cp437, c.Cp437) << c.Name;
        EXPECT_EQ(t.WasUtf8, c.Utf8) << c.Name;
        EXPECT_EQ(t.Unmapped, c.Unmapped) << c.Name;
    }
}

}  // namespace
}  // namespace vora::platform
