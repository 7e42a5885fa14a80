// The write lock copies sharing a file take turns with: held through nested
// holds of one File, given up by the outermost, and seen by another open of
// the same file (in this process too).
#include <fcntl.h>
#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/temp_tree.h"

namespace vora {
namespace {

// Whether another open of `path` would have to wait for a write lock.
bool LockedElsewhere(const std::string& path) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    int fd = open(path.c_str(), O_RDWR);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(fcntl(fd, F_OFD_GETLK, &probe), 0);
    close(fd);
    return probe.l_type != F_UNLCK;
}

TEST(WriteLock, NestedHoldsAreOneLockGivenUpByTheOutermost) {
    testing::TempTree tree;
    tree.Enter("");
    platform::File("T.QBX", platform::File::Mode::Append).Close();
    platform::File f("T.QBX", platform::File::Mode::ReadWrite);
    EXPECT_FALSE(LockedElsewhere("T.QBX"));
    {
        platform::WriteLock outer(f);
        EXPECT_TRUE(LockedElsewhere("T.QBX"));
        { platform::WriteLock inner(f); }
        EXPECT_TRUE(LockedElsewhere("T.QBX")) << "the inner hold gave up the outer one's lock";
    }
    EXPECT_FALSE(LockedElsewhere("T.QBX"));
    {
        platform::WriteLock held(f);
        f.Close();  // closing gives it up too
        EXPECT_FALSE(LockedElsewhere("T.QBX"));
    }
    // A file opened for reading holds nothing and is not kept waiting.
    platform::File reader("T.QBX", platform::File::Mode::Read);
    platform::WriteLock none(reader);
    EXPECT_FALSE(LockedElsewhere("T.QBX"));
}

}  // namespace
}  // namespace vora
