/*
 * Checks the DOS-style file layer against real files in a temporary tree. Pattern matching and
 * path splitting are tested as plain functions; the other tests share a fixture that builds the
 * tree, maps drive letters onto its folders and enters C/WORK, so relative names resolve there.
 * Tests that may prompt or show a message call Start first, since the program object and its
 * scripted keys come from it. An empty script then doubles as a check that nothing asks for a key.
 */
#include "ui/file_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>

#include "headless_fixture.h"
#include "platform/dir_search.h"
#include "support/at_wait.h"
#include "support/file_faults.h"
#include "support/temp_tree.h"

namespace vora {
namespace {

using platform::MatchesDosPattern;

// Case is ignored, and "*.*" also takes names without a dot, while "*" alone refuses a.txt because
// it covers no extension. A "?" may stand for nothing at the end of a part, so CUST?.SCR takes
// CUST.SCR, but not for two characters. Text after a star within the same part has no effect:
// C*X.SCR takes CAB.SCR.
TEST(DosPattern, Matching) {
    struct Case {
        const char* Pattern;
        const char* Name;
        bool Matches;
    } cases[] = {
        {"*.SCR", "cust.scr", true},   {"*.SCR", "ORDERS.SCR", true}, {"*.SCR", "cust.scrx", false},
        {"*.SCR", "cust", false},      {"*.*", "README", true},       {"*.*", "a.b.c", true},
        {"*", "README", true},         {"*", "a.txt", false},         {"CU?T.*", "CUST.X", true},
        {"CUST?.SCR", "CUST.SCR", true}, {"?.SCR", "AB.SCR", false},  {"C*X.SCR", "CAB.SCR", true},
        {"*.SC?", "x.sc", true},       {"a.b.*", "A.B.C", true},      {"NAME.SCR", "name.Scr", true},
        {"NAME.SCR", "NAMES.SCR", false}, {"*.*", "..", true},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesDosPattern(c.Pattern, c.Name), c.Matches) << c.Pattern << " " << c.Name;
}

TEST(PathText, SplitPathAndPadName) {
    // The extension starts at the first dot of the last component, so A.B.C splits into A and
    // .B.C, while the dot in data.d belongs to the directory. Both slashes separate, and the
    // directory keeps its closing slash, so the three parts joined give the path again.
    struct Split {
        const char* Path;
        const char* Dir;
        const char* Base;
        const char* Ext;
    } splits[] = {
        {"C:\\DATA\\CUST.SCR", "C:\\DATA\\", "CUST", ".SCR"},
        {"/home/me/data.d/cust", "/home/me/data.d/", "cust", ""},
        {"NAME", "", "NAME", ""},
        {"A.B.C", "", "A", ".B.C"},
        {"dir/", "dir/", "", ""},
        {"C:/X\\Y.Z", "C:/X\\", "Y", ".Z"},
    };
    for (const Split& s : splits) {
        PathParts parts = SplitPath(s.Path);
        EXPECT_EQ(parts.Directory, s.Dir) << s.Path;
        EXPECT_EQ(parts.Base, s.Base) << s.Path;
        EXPECT_EQ(parts.Extension, s.Ext) << s.Path;
    }
    // The base is filled to 8 and the extension to 3, which makes 12 columns with the dot. README
    // gets a dot and three blanks so that it lines up too; longer names are not cut.
    EXPECT_EQ(PadName("LETTER.TXT"), "LETTER  .TXT");
    EXPECT_EQ(PadName("README"), "README  .   ");
    EXPECT_EQ(PadName("A.B"), "A       .B  ");
    EXPECT_EQ(PadName("LONGERNAME.TEXT"), "LONGERNAME.TEXT");
}

struct FileServicesTest : testing::Headless {
    testing::TempTree Tree;
    void SetUp() override {
        Tree.Dir("C/WORK/OLD");
        Tree.Dir("A");
        Tree.File("C/WORK/cust.scr");
        Tree.File("C/WORK/ORDERS.SCR");
        Tree.File("C/WORK/notes.txt");
        Tree.File("C/WORK/.hidden.scr");
        Tree.File("C/WORK/OLD/old1.scr");
        // D is mapped to a folder that is not created, which gives a drive letter that is listed
        // but has no root to look at.
        platform::SetDriveTableForTesting("C=" + Tree.Path("C") + ";A=" + Tree.Path("A") + ";D=" + Tree.Path("gone"));
        Tree.Enter("C/WORK");
    }
    // Runs a search to its end. Whatever code other than DosFound comes back stops the loop, so a
    // search without a match gives an empty list; directories get a closing slash to tell them
    // from files.
    std::vector<std::string> Names(const std::string& pattern, uint8_t mask) {
        std::vector<std::string> names;
        FindBuffer b;
        for (int code = DosFindFirst(pattern, mask, b); code == DosFound; code = DosFindNext(b))
            names.push_back(b.Name + (b.Attribute == platform::AttrDirectory ? "/" : ""));
        return names;
    }
};

TEST_F(FileServicesTest, DirectorySearches) {
    using V = std::vector<std::string>;
    // The hidden file matches the pattern but not the mask. The order ignores case, otherwise
    // ORDERS would stand before cust.
    EXPECT_EQ(Names("*.SCR", platform::AttrArchive), (V{"cust.scr", "ORDERS.SCR"}));
    // The directory mask adds directories to the plain files; it does not select directories
    // alone.
    EXPECT_EQ(Names("*.*", platform::AttrDirectory), (V{"./", "../", "cust.scr", "notes.txt", "OLD/", "ORDERS.SCR"}));
    // The directory part is found whatever its case or slash, and the names come back without it.
    EXPECT_EQ(Names("old\\*.scr", platform::AttrArchive), (V{"old1.scr"}));
    EXPECT_EQ(Names(Tree.Path("C") + "/*.*", platform::AttrDirectory), (V{"WORK/"}));  // a drive root has no ".."
    EXPECT_EQ(Names("*.*", platform::AttrHidden).front(), ".hidden.scr");
    FindBuffer b;
    // A search that finds nothing at the start, even for want of the directory, has a different
    // code from one that runs out after a match.
    EXPECT_EQ(DosFindFirst("*.QBX", platform::AttrArchive, b), DosFileNotFound);
    EXPECT_EQ(DosFindFirst("NOWHERE/*.*", platform::AttrDirectory, b), DosFileNotFound);
    EXPECT_EQ(DosFindFirst("CUST.SCR", platform::AttrArchive, b), DosFound);
    EXPECT_EQ(DosFindNext(b), DosNoMoreFiles);
}

TEST_F(FileServicesTest, ExistenceAndPaths) {
    EXPECT_TRUE(FileExists("CUST.SCR"));
    EXPECT_TRUE(FileExists("orders.scr"));
    EXPECT_TRUE(FileExists("OLD/OLD1.SCR"));
    EXPECT_FALSE(FileExists("OLD"));  // directories are not files
    EXPECT_FALSE(FileExists("CUST"));
    // A pattern counts as existing when some file fits it, here notes.txt.
    EXPECT_TRUE(FileExists("*.TXT"));
    // The file does not exist: the path is built from the current directory without looking for
    // it.
    EXPECT_EQ(FullPath("X.SCR"), Tree.Path("C/WORK") + "/X.SCR");
}

TEST_F(FileServicesTest, Drives) {
    EXPECT_EQ(DriveList(), "A:C:D:");
    // Drives count from 0 here, so C is 2. The DiskSize and DiskFree calls below count from 1 and
    // keep 0 for the current drive, so C is 3 there.
    EXPECT_EQ(CurrentDrive(), 2);
    EXPECT_EQ(CurrentDriveSpec(), "C:");
    Tree.Enter("A");
    EXPECT_EQ(CurrentDriveSpec(), "A:");
    platform::SetDriveTableForTesting(std::nullopt);
    EXPECT_EQ(CurrentDrive(), -1);
    EXPECT_EQ(CurrentDriveSpec(), "");

    platform::SetDriveTableForTesting("C=" + Tree.Path("C") + ";D=" + Tree.Path("gone"));
    // The current directory is still A, which this new table does not map, so 0 must work without
    // a drive letter.
    EXPECT_GT(DiskSize(0), 0);
    EXPECT_GT(DiskSize(3), 0);
    EXPECT_GE(DiskFree(3), 0);
    EXPECT_LE(DiskFree(3), DiskSize(3));
    EXPECT_EQ(DiskSize(4), -1);  // D's root is missing
    EXPECT_EQ(DiskSize(1), -1);  // A is not mapped
    // 27 is one past Z.
    EXPECT_EQ(DiskFree(27), -1);
    std::string version = DosVersion();
    size_t dot = version.find('.');
    ASSERT_NE(dot, std::string::npos) << version;
    EXPECT_GT(dot, 0u);
    EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
}

TEST_F(FileServicesTest, ChangeDirectoryWithoutAsking) {
    struct Case {
        const char* Path;
        const char* LandsIn;
    } cases[] = {
        {"C:\\", "C"}, {"C:", "C"}, {"c:\\work\\old\\", "C/WORK/OLD"}, {"A:/", "A"}, {"OLD", "C/WORK/OLD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        // With no keys in the script, a prompt would end the test with an exception instead of
        // waiting.
        Start("");
        // The case before has moved elsewhere, and OLD is relative. Starting in WORK also shows
        // that "C:" means the root of the drive, not the directory one already stands in.
        Tree.Enter("C/WORK");
        std::string path = c.Path;
        EXPECT_TRUE(ChangeDirectory(*P, " Data directory : ", path));
        EXPECT_EQ(platform::CurrentDirectory(), Tree.Path(c.LandsIn));
    }
}

TEST_F(FileServicesTest, ChangeDirectoryAsksAgainOnFailure) {
    // A missing directory, then an unmapped drive: asked twice, then "old" is entered.
    Start("B:\\{Enter}old{Enter}");
    // The path is both the first try and the place for the answer: NOPE fails before anything is
    // asked, and the last answer is left in it.
    std::string path = "NOPE";
    EXPECT_TRUE(ChangeDirectory(*P, " Data directory : ", path));
    EXPECT_EQ(path, "OLD");  // taken in capitals
    EXPECT_EQ(platform::CurrentDirectory(), Tree.Path("C/WORK/OLD"));
    EXPECT_EQ(P->Screen.Depth, 0);

    Tree.Enter("C/WORK");
    Start("{Enter}");  // an empty answer gives up without a change
    // An empty path is not tried; the question comes at once.
    path = "";
    EXPECT_FALSE(ChangeDirectory(*P, " Data directory : ", path));
    EXPECT_EQ(platform::CurrentDirectory(), Tree.Path("C/WORK"));

    Start("{Esc}");
    path = "";
    {
        testing::AtWait prompt(*Console, 1, [&] { EXPECT_EQ(TextAt(*P, 10, 8, 18), " Data directory : "); });
        EXPECT_FALSE(ChangeDirectory(*P, " Data directory : ", path));
    }
}

TEST_F(FileServicesTest, CheckFileNameProbe) {
    Tree.File("C/WORK/data.qbx", "RECORDS");
    Tree.File("C/WORK/empty.txt", "");
    struct Case {
        const char* Name;
        bool Error;
    } cases[] = {
        {"NEWDATA.SCR", false}, {"DATA.QBX", false}, {"EMPTY.TXT", false}, {"A?B.SCR", true},
        {"A*.SCR", true},       {"NODIR/X.SCR", true}, {"OLD", true},       {"OLD/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The one key is there for the error message. A name that passes must leave it unread,
        // which is how the check on Finished tells the two outcomes apart.
        Start("x");
        EXPECT_EQ(CheckFileName(*P, c.Name), c.Error);
        EXPECT_EQ(Console->Finished(), c.Error);  // the message waits for a key
        EXPECT_EQ(P->Screen.Depth, 0);
    }
    EXPECT_FALSE(Tree.Exists("C/WORK/NEWDATA.SCR"));  // no probe left behind
    EXPECT_EQ(Tree.Read("C/WORK/data.qbx"), "RECORDS");  // data untouched
    EXPECT_EQ(Tree.Read("C/WORK/empty.txt"), "");        // an empty file that was there stays
    // The host's file system would accept a question mark in a name, so the refusal has to come
    // from the check itself.
    EXPECT_FALSE(Tree.Exists("C/WORK/A?B.SCR"));

    Start("x");
    {
        testing::AtWait message(*Console, 1,
                                [&] { EXPECT_EQ(TextAt(*P, 11, 27, 27), "File Create/Naming Error ! "); });
        EXPECT_TRUE(CheckFileName(*P, "BAD|NAME"));
    }

    Start("x");
    // The name is good and the directory writable, so only the refused open can cause the error.
    platform::InjectFault(platform::FileOp::Open, 1, EACCES, false);
    EXPECT_TRUE(CheckFileName(*P, "FINE.SCR"));
    platform::ClearFaults();
    EXPECT_FALSE(Tree.Exists("C/WORK/FINE.SCR"));
}

// What stands at a name is never removed or changed by the probe: a FIFO
// (not even opened, so nothing waits and no reader is cut off), devices,
// links to them, an empty file. A link to nothing is probed where it points.
TEST_F(FileServicesTest, CheckFileNameLeavesWhatIsThere) {
    namespace fs = std::filesystem;
    ASSERT_EQ(mkfifo("PIPE", 0644), 0);
    fs::create_symlink("/dev/null", "NULLLINK");
    fs::create_symlink("NOWHERE.TXT", "DANGLING");
    struct Case {
        const char* Name;
        fs::file_type Type;  // what the name still is afterwards (links followed)
    } cases[] = {
        {"PIPE", fs::file_type::fifo},
        // /dev/null itself only through a link: a probe that removed what
        // it found would take the link, never the system's device.
        {"NULLLINK", fs::file_type::character},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Start("");
        // Opening a FIFO for writing blocks until a reader comes. The probe therefore runs on its
        // own thread, so that this one can notice after 10 seconds and report it.
        auto probe = std::async(std::launch::async, [&] { return CheckFileName(*P, c.Name); });
        if (probe.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
            ADD_FAILURE() << "the probe waits";
            // A non-blocking open for reading returns at once and releases a blocked writer.
            // Without it the get below would hang the test instead of failing it.
            close(open(c.Name, O_RDONLY | O_NONBLOCK));  // lets it go on
        }
        EXPECT_FALSE(probe.get());
        // This follows links, so NULLLINK reports the device; that the link itself survived is
        // checked after the loop.
        EXPECT_EQ(fs::status(c.Name).type(), c.Type);
    }
    EXPECT_TRUE(fs::is_symlink("NULLLINK"));
    EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);

    Start("");
    EXPECT_FALSE(CheckFileName(*P, "DANGLING"));  // NOWHERE.TXT could be made
    // The probe may make the target to try it, but has to take away the target and not the link.
    EXPECT_TRUE(fs::is_symlink("DANGLING"));
    EXPECT_FALSE(fs::exists("NOWHERE.TXT"));

    // A device node of our own, where this user may make one.
    if (mknod("MYNULL", S_IFCHR | 0666, makedev(1, 3)) != 0) {
        // Making a device node usually needs privileges. The skip stands last so that the checks
        // above have already run.
        GTEST_SKIP() << "mknod is not allowed here (" << std::strerror(errno) << "): the device node case is skipped";
    }
    Start("");
    EXPECT_FALSE(CheckFileName(*P, "MYNULL"));
    // Looks at the node itself without following links, so a link put in its place would not pass.
    EXPECT_EQ(fs::symlink_status("MYNULL").type(), fs::file_type::character);
}

}  // namespace
}  // namespace vora
