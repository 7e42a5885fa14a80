// Host paths found without regard to case, and the batch existence check
// that reads each directory once: both give what a look at each name gives.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/file_faults.h"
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

// The plain walk the look-ups must agree with: every component looked at in
// turn, as written and then in its directory without regard to case, and
// each question answered by a stat of the result.
std::string WalkEachComponent(std::string p) {
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.size() >= 2 && p[1] == ':') {
        const char* table = std::getenv("VORA_DRIVES");
        const std::string drives = table ? table : "";
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
        const size_t at = drives.find(std::string(1, letter) + "=");
        if (at == std::string::npos) return p;
        std::string root = drives.substr(at + 2, drives.find(';', at) - at - 2);
        if (root.back() != '/') root += '/';
        std::string rest = p.substr(2);
        while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
        p = root + rest;
    }
    std::string out = !p.empty() && p[0] == '/' ? "/" : "";
    bool missing = false;
    for (size_t pos = out.size(); pos <= p.size();) {
        size_t slash = p.find('/', pos);
        std::string comp = p.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        if (!comp.empty()) {
            std::string candidate = out + comp;
            struct stat st;
            if (!missing && comp != "." && comp != ".." && lstat(candidate.c_str(), &st) != 0) {
                std::optional<std::string> found;
                if (DIR* d = opendir(out.empty() ? "." : out.c_str())) {
                    while (dirent* e = readdir(d))
                        if (!found && strcasecmp(e->d_name, comp.c_str()) == 0) found = e->d_name;
                    closedir(d);
                }
                if (found) candidate = out + *found;
                else missing = true;
            }
            out = candidate;
            if (slash != std::string::npos) out += '/';
        }
        if (slash == std::string::npos) break;
        pos = slash + 1;
    }
    return out;
}

FileAccess AccessByStat(const std::string& host) {
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return errno == EACCES ? FileAccess::NoPermission : FileAccess::NotFound;
    if (!S_ISREG(st.st_mode)) return FileAccess::NotRegular;
    if (faccessat(AT_FDCWD, host.c_str(), R_OK, AT_EACCESS) != 0) return FileAccess::NoPermission;
    if (faccessat(AT_FDCWD, host.c_str(), W_OK, AT_EACCESS) != 0) return FileAccess::ReadOnly;
    return FileAccess::ReadWrite;
}

// Every path made of a few names in several cases (missing ones, links, a
// file taken for a directory, "." and ".."), relative, absolute and on a
// drive, with and without a trailing separator: each look-up answers as the
// plain walk and a stat of its result do.
TEST_F(HostPathTest, LookUpsAgreeWithTheWalkOfEachComponent) {
    Tree.File("Data/Sub/Notes");
    Tree.File("Data/SUB.txt");
    ASSERT_EQ(chmod(Tree.Path("Data/SUB.txt").c_str(), 0444), 0);
    // A directory that cannot be read or searched (by any user but root).
    Tree.Dir("Data/Locked");
    Tree.File("Data/Locked/F");
    ASSERT_EQ(chmod(Tree.Path("Data/Locked").c_str(), 0), 0);
    struct Unlock {
        std::string Dir;
        ~Unlock() { chmod(Dir.c_str(), 0755); }
    } unlock{Tree.Path("Data/Locked")};
    SetDriveTableForTesting("C=" + Tree.Path("") + ";D=" + Tree.Path("Data"));
    const std::vector<std::string> names = {"Data", "DATA", "data", "Sub", "sub", "Deep.TXT", "DEEP.txt", "Cust.SCR",
                                            "cust.scr", "Top.QBX", "TOP.QBX", "Link", "GONE", "Missing", "SUB.TXT",
                                            ".", ".."};
    const std::vector<std::string> leads = {"", Tree.Root().string() + "/", "c:\\", "D:", "Q:"};
    std::vector<std::string> paths;
    for (const std::string& lead : leads) {
        for (const std::string& a : names) {
            paths.push_back(lead + a);
            for (const std::string& b : names) {
                paths.push_back(lead + a + "/" + b);
                paths.push_back(lead + a + "\\" + b + "/");
                for (const char* c : {"deep.txt", "NOTES", ".."})
                    paths.push_back(lead + a + "/" + b + "/" + c);
            }
        }
        for (const char* locked : {"Data/Locked", "Data/Locked/F", "DATA/LOCKED/f", "Data/Locked/G", "Data/Locked/F/"})
            paths.push_back(lead + locked);
    }
    for (const std::string& path : paths) {
        const std::string host = WalkEachComponent(path);
        ASSERT_EQ(HostPath(path), host) << path;
        struct stat st;
        const bool there = stat(host.c_str(), &st) == 0;
        ASSERT_EQ(PathExists(path), there) << path;
        ASSERT_EQ(IsRegularFile(path), there && S_ISREG(st.st_mode)) << path;
        ASSERT_EQ(ExistingHostPath(path), there ? std::optional(host) : std::nullopt) << path;
        ASSERT_EQ(IdentityOf(path), IdentityOfHostPath(host)) << path;
        ASSERT_EQ(CheckFileAccess(path), AccessByStat(host)) << path;
        const size_t slash = host.find_last_of('/');
        const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
        ASSERT_EQ(DirectoryWritable(path), faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0) << path;
    }
    // One set of listings for them all answers as each look alone.
    DirectoryListings listings;
    const std::vector<bool> batch = PathsExist(paths, &listings);
    const std::vector<std::string> hosts = HostPaths(paths);
    for (size_t i = 0; i < paths.size(); ++i) {
        ASSERT_EQ(batch[i], PathExists(paths[i])) << paths[i];
        ASSERT_EQ(hosts[i], WalkEachComponent(paths[i])) << paths[i];
    }
}

TEST_F(HostPathTest, EachKindOfName) {
    SetDriveTableForTesting("C=" + Tree.Path("Data"));
    struct Case {
        std::string Path;
        FileAccess Access;
        std::string Host;  // "" when as written
    } cases[] = {
        {"Data/Cust.SCR", FileAccess::ReadWrite, ""},                  // exact name
        {"data/CUST.scr", FileAccess::ReadWrite, "Data/Cust.SCR"},     // another case
        {"Data/Cust.QBX", FileAccess::NotFound, ""},                   // missing
        {"data/CUST.QBX", FileAccess::NotFound, "Data/CUST.QBX"},      // missing, its directory in another case
        {"Nowhere/Cust.SCR", FileAccess::NotFound, ""},                // missing directory
        {"C:\\CUST.SCR", FileAccess::ReadWrite, Tree.Path("Data/Cust.SCR")},  // on a drive
        {"C:Sub\\deep.txt", FileAccess::ReadWrite, Tree.Path("Data/Sub/Deep.TXT")},
        {"Q:\\CUST.SCR", FileAccess::NotFound, "Q:/CUST.SCR"},       // a drive not mapped
        {"DATA/sub/DEEP.TXT", FileAccess::ReadWrite, "Data/Sub/Deep.TXT"},  // in a subdirectory in another case
        {"DATA/sub", FileAccess::NotRegular, "Data/Sub"},
        {"Gone", FileAccess::NotFound, ""},                            // a link to nothing
        {"Link/cust.scr", FileAccess::ReadWrite, "Link/Cust.SCR"},     // through a link
        {"Top.QBX/", FileAccess::NotFound, ""},                        // a file taken for a directory
    };
    for (const Case& c : cases) {
        const std::string host = c.Host.empty() ? c.Path : c.Host;
        EXPECT_EQ(HostPath(c.Path), host) << c.Path;
        EXPECT_EQ(CheckFileAccess(c.Path), c.Access) << c.Path;
        const bool there = c.Access != FileAccess::NotFound;
        EXPECT_EQ(PathExists(c.Path), there) << c.Path;
        EXPECT_EQ(IsRegularFile(c.Path), c.Access == FileAccess::ReadWrite) << c.Path;
        EXPECT_EQ(ExistingHostPath(c.Path), there ? std::optional(host) : std::nullopt) << c.Path;
        EXPECT_EQ(IdentityOf(c.Path).has_value(), there) << c.Path;
    }
}

// Listings kept for a moment miss nothing made under the name asked for,
// however late: that is looked at each time. Only a name made in another
// case after its directory was read is missed, until they are forgotten.
TEST_F(HostPathTest, ListingsOfAMoment) {
    DirectoryListings listings;
    EXPECT_FALSE(IsRegularFile("Data/Cust.CAL", &listings));  // reads Data
    Tree.File("Data/Cust.CAL");
    Tree.File("Data/other.cal");
    EXPECT_TRUE(IsRegularFile("Data/Cust.CAL", &listings));
    EXPECT_TRUE(IsRegularFile("DATA/Cust.CAL", &listings));  // its directory found in another case
    const std::vector<std::string> paths = {"Data/Cust.SCR", "Data/cust.cal", "Data/OTHER.CAL", "Data/Gone.CAL"};
    EXPECT_EQ(PathsExist(paths, &listings), (std::vector<bool>{true, false, false, false}));
    listings.Forget();
    EXPECT_EQ(PathsExist(paths, &listings), (std::vector<bool>{true, true, true, false}));
}

// The current directory named in full (the program's directory at the
// start) and by relative names (the datafile opened then) is read once;
// names made since in another case are missed until the read is dropped.
TEST_F(HostPathTest, TheCurrentDirectoryInFullAndRelativeShareARead) {
    DirectoryListings listings;
    const std::string here = CurrentDirectory();
    EXPECT_FALSE(IsRegularFile(here + "/VORA.CNF", &listings));  // reads the current directory
    Tree.File("vora.cnf");
    Tree.File("top.cal");
    EXPECT_EQ(PathsExist({"./TOP.QBX", "TOP.CAL", here + "/Top.CAL", "./VORA.CNF"}, &listings),
              (std::vector<bool>{true, false, false, false}));
    listings.Forget();
    EXPECT_EQ(PathsExist({"TOP.CAL", here + "/VORA.CNF"}, &listings), (std::vector<bool>{true, true}));
}

}  // namespace
}  // namespace vora::platform
