#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "support/temp_tree.h"

namespace vora::platform {
namespace {

// A file read whole: all of it, whatever its size against the pieces the
// read takes, and nothing once it is over the bound (a device that never
// ends too).
TEST(WholeFile, ReadsEveryByteUpToItsBound) {
    testing::TempTree tree;
    struct Case {
        const char* Name;
        size_t Size;
        size_t Bound;
        bool Read;
    } cases[] = {
        {"empty", 0, SIZE_MAX, true},
        {"one byte", 1, SIZE_MAX, true},
        {"a piece exactly", 65536, SIZE_MAX, true},
        {"a piece and a byte", 65537, SIZE_MAX, true},
        {"several pieces", 200000, SIZE_MAX, true},
        {"at its bound", 5000, 5000, true},
        {"a byte over its bound", 5001, 5000, false},
        {"far over its bound", 200000, 100, false},
    };
    for (const Case& c : cases) {
        std::string bytes(c.Size, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('A' + i % 23);
        const std::string path = tree.Path("F.TXT");
        WriteFileAtomic(path, bytes);
        const auto read = ReadWholeFile(path, c.Bound);
        EXPECT_EQ(read.has_value(), c.Read) << c.Name;
        if (read && c.Read) {
            EXPECT_EQ(*read, bytes) << c.Name;
        }
    }
    EXPECT_FALSE(ReadWholeFile("/dev/zero", 100000).has_value());
    EXPECT_FALSE(ReadWholeFile(tree.Path("MISSING.TXT")).has_value());
}

}  // namespace
}  // namespace vora::platform
