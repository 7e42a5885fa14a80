// Host paths found without regard to case, and the batch existence check
// that reads each directory once: both give what a look at each name gives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "support/temp_tree.h"

namespace vora::platform {
namespace {

struct HostPathTest : ::testing::Test {
    testing::TempTree Tree;
    void SetUp() override {
        Tree.Dir("Data/Sub");
        Tree.File("Data/Cust.SCR");
        Tree.File("Data/Sub/Deep.TXT");
        Tree.File("Top.QBX");
        ASSERT_EQ(symlink("Data", Tree.Path("Link").c_str()), 0);
        ASSERT_EQ(symlink("nowhere", Tree.Path("Gone").c_str()), 0);
        Tree.Enter("");
    }
};

TEST_F(HostPathTest, ComponentsMatchedWithoutRegardToCase) {
    const std::string root = Tree.Root().string();
    struct Case {
        std::string Path, Host;
    } cases[] = {
        {"Data/Cust.SCR", "Data/Cust.SCR"},
        {"DATA/CUST.SCR", "Data/Cust.SCR"},
        {"data\\cust.scr", "Data/Cust.SCR"},
        {"Data//Cust.SCR", "Data/Cust.SCR"},
        {"DATA//CUST.SCR", "Data/Cust.SCR"},
        {"Data/./Cust.SCR", "Data/./Cust.SCR"},
        {"Data/../Data/Cust.SCR", "Data/../Data/Cust.SCR"},
        {"DATA/SUB/deep.txt", "Data/Sub/Deep.TXT"},
        {"Link/CUST.SCR", "Link/Cust.SCR"},
        {"LINK/Cust.SCR", "Link/Cust.SCR"},
        {"Missing/Cust.SCR", "Missing/Cust.SCR"},
        {"DATA/New.txt", "Data/New.txt"},
        {"Data/", "Data/"},
        {"DATA/", "Data/"},
        {"top.qbx", "Top.QBX"},
        {"Top.QBX", "Top.QBX"},
        {"GONE", "Gone"},
        {"Gone/x", "Gone/x"},
        {"", ""},
        {root + "/Data/Cust.SCR", root + "/Data/Cust.SCR"},
        {root + "/DATA/CUST.SCR", root + "/Data/Cust.SCR"},
        {root + "/data/sub/", root + "/Data/Sub/"},
        {root + "/Data/NEW", root + "/Data/NEW"},
    };
    for (const Case& c : cases) EXPECT_EQ(HostPath(c.Path), c.Host) << c.Path;
}

TEST_F(HostPathTest, BatchExistenceAgreesWithOneLookEach) {
    const std::string root = Tree.Root().string();
    const std::vector<std::string> paths = {
        "Data/Cust.SCR", "DATA/cust.scr", "Data/Cust.SC$", "data/CUST.SCR.vora-new", "Top.QBX", "TOP.qbx",
        "Top.QB$", "Link/CUST.SCR", "Gone", "GONE", "Missing/Top.QBX", "Data", "data/sub/DEEP.txt",
        root + "/DATA/CUST.SCR", root + "/Data/Nothing", root + "/top.QBX", "Data/Sub/", "",
    };
    const std::vector<bool> batch = PathsExist(paths);
    ASSERT_EQ(batch.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(batch[i], PathExists(paths[i])) << paths[i];
    EXPECT_TRUE(batch[1]);   // found in another case
    EXPECT_FALSE(batch[8]);  // a link to nothing
}

TEST_F(HostPathTest, BatchHostPathsAgreeWithOneLookEach) {
    const std::string root = Tree.Root().string();
    const std::vector<std::string> paths = {
        "Data/Cust.SCR", "DATA/cust.scr", "Data/Cust.SC$", "data/CUST.SCR.vora-new", "Top.QBX", "TOP.qbx",
        "Top.QB$", "Link/CUST.SCR", "Gone", "GONE", "Missing/Top.QBX", "Data", "data/sub/DEEP.txt",
        root + "/DATA/CUST.SCR", root + "/Data/Nothing", root + "/top.QBX", "Data/Sub/", "", "data\\cust.scr",
    };
    const std::vector<std::string> batch = HostPaths(paths);
    ASSERT_EQ(batch.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(batch[i], HostPath(paths[i])) << paths[i];
        EXPECT_EQ(IdentityOfHostPath(batch[i]), IdentityOf(paths[i])) << paths[i];
    }
    EXPECT_TRUE(IdentityOfHostPath(batch[5]).has_value());  // found in another case
    EXPECT_FALSE(IdentityOfHostPath(batch[2]).has_value());
}

}  // namespace
}  // namespace vora::platform
