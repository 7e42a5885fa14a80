/*
 * Checks that text from outside is turned into CP437 according to its bytes alone: valid UTF-8
 * with characters beyond ASCII is converted, and other input is kept as it is. DecodeForeignText
 * also reports which way it went and what it could not convert.
 */
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

namespace vora::platform {
namespace {

struct Case {
    const char* name;
    std::string bytes;
    std::string cp437;
    bool utf8;
    // Characters without a CP437 code, each replaced by one '?': the euro sign and the check mark
    // give 2.
    int unmapped;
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
        const ForeignText t = DecodeForeignText(c.bytes);
        EXPECT_EQ(t.cp437, c.cp437) << c.name;
        EXPECT_EQ(t.wasUtf8, c.utf8) << c.name;
        EXPECT_EQ(t.unmapped, c.unmapped) << c.name;
    }
}

}  // namespace
}  // namespace vora::platform
