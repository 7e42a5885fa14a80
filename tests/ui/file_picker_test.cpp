#include "ui/file_picker.h"

#include "config/pick_file.h"
#include "headless_fixture.h"
#include "program/control.h"
#include "support/at_wait.h"
#include "support/file_faults.h"
#include "support/temp_tree.h"
#include "ui/file_services.h"

namespace vora {
namespace {

constexpr uint8_t kText = 0x1E, kFrame = 0x1B, kHigh = 0x70;

struct FilePickerTest : testing::Headless {
    testing::TempTree tree;
    std::string work;
    void SetUp() override {
        tree.Dir("C/WORK/OLD");
        tree.Dir("A/DISK");
        tree.File("C/WORK/cust.scr");
        tree.File("C/WORK/ORDERS.SCR");
        tree.File("C/WORK/notes.txt");
        tree.File("C/WORK/OLD/old1.scr");
        tree.File("A/floppy.scr");
        platform::SetDriveTableForTesting("C=" + tree.Path("C") + ";A=" + tree.Path("A"));
        tree.Enter("C/WORK");
        work = tree.Path("C/WORK");
    }
    std::string Pick(const std::string& script, const std::string& pattern = "*.SCR", int maxHeight = 12) {
        Start(script);
        return FilePicker(*p, pattern, Options(maxHeight));
    }
    static FilePickerOptions Options(int maxHeight) {
        FilePickerOptions o;
        o.row = 4;
        o.col = 10;
        o.maxHeight = maxHeight;
        o.textAttr = o.shadowAttr = kText;
        o.frameAttr = kFrame;
        o.highlightAttr = kHigh;
        return o;
    }
    // The list rows of the open picker window (row 5 onwards, interior column 2).
    std::string ListRow(int r, int width = 8) const { return TextAt(*p, 4 + r, 12, width); }
};

TEST_F(FilePickerTest, ListsFilesThenDirectoriesThenOtherDrives) {
    Start("{Esc}");
    testing::AtWait list(*console, 1, [&] {
        EXPECT_EQ(ListRow(1), "cust    ");
        EXPECT_EQ(ListRow(2), "ORDERS  ");
        EXPECT_EQ(ListRow(3), "../     ");
        EXPECT_EQ(ListRow(4), "OLD/    ");
        EXPECT_EQ(ListRow(5), "A:      ");  // C: is current and not listed
        // Window: 5 entries + 2 rows, width of the path + 3; the path on the top frame.
        const Window& w = TopWindow(*p);
        EXPECT_EQ(w.row, 4);
        EXPECT_EQ(w.col, 10);
        EXPECT_EQ(w.height, 7);
        EXPECT_EQ(w.width, static_cast<int>(work.size()) + 3);
        EXPECT_EQ(TextAt(*p, 4, 12, static_cast<int>(work.size())), work);
        EXPECT_EQ(AttrAt(4, 12), kFrame);
        EXPECT_EQ(AttrAt(5, 11), kHigh);
    });
    EXPECT_EQ(FilePicker(*p, "*.SCR", Options(12)), work + "/");
    EXPECT_EQ(platform::CurrentDirectory(), work);
}

TEST_F(FilePickerTest, Choices) {
    struct Case {
        const char* keys;
        const char* pattern;
        std::string result;
    } cases[] = {
        {"{Enter}", "*.SCR", work + "/cust"},  // without the extension
        {"{Down}{Enter}", "*.SCR", work + "/ORDERS"},
        {"{Esc}", "*.SCR", work + "/"},
        {"{Del}", "*.SCR", work + "/"},
        {"{Down}{Down}{Down}{Enter}{Esc}", "*.SCR", work + "/OLD/"},  // walked in, Esc there
        {"{Down}{Down}{Down}{Enter}{Enter}", "*.SCR", work + "/OLD/old1"},
        {"{Down}{Down}{Down}{Enter}{Down}{Enter}{Esc}", "*.SCR", work + "/"},  // in and out again
        {"{Down}{Down}{Down}{Down}{Enter}{Enter}", "*.SCR", tree.Path("A") + "/floppy"},  // drive A
        {"{F10}cust{Enter}", "*.SCR", work + "/CUST.SCR"},  // the pattern's extension added
        {"{F10}{Enter}", "*.SCR", work + "/"},
        {"{F10}nothere{Enter}", "*.SCR", work + "/"},
        {"{F10}notes.txt{Enter}", "*.SCR", work + "/NOTES.TXT"},
        {"{F10}old/{Enter}{Enter}", "*.SCR", work + "/OLD/old1"},  // a typed directory is entered
        {"{F10}nope/{Enter}{Enter}{Esc}", "*.SCR", work + "/"},      // a missing one asks, then gives up
        {"{F10}nope/{Enter}old{Enter}{Esc}", "*.SCR", work + "/OLD/"},
        {"{Ins}{Enter}", "*.SCR", work + "/cust.SCR"},
        {"{Down}{Enter}", "*.*", work + "/notes.txt"},
        {"{Enter}", "*.*", work + "/cust.scr"},
        {"{F10}OLD\\OLD1.SCR{Enter}", "*.SCR", work + "/OLD\\OLD1.SCR"},  // relative to where the picker stood
        {"{Down}{Down}{Down}{Enter}{F10}../NOTES.TXT{Enter}", "*.SCR", work + "/OLD/../NOTES.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " " + c.pattern);
        EXPECT_EQ(Pick(c.keys, c.pattern), c.result);
        EXPECT_EQ(platform::CurrentDirectory(), work);
        EXPECT_EQ(p->screen.depth, 0);
    }
}

TEST_F(FilePickerTest, AllFilesPatternShowsPaddedNames) {
    Start("{Esc}");
    testing::AtWait list(*console, 1, [&] {
        EXPECT_EQ(ListRow(1, 12), "cust    .scr");
        EXPECT_EQ(ListRow(2, 12), "notes   .txt");
        EXPECT_EQ(ListRow(3, 12), "ORDERS  .SCR");
    });
    FilePicker(*p, "*.*", Options(12));
}

TEST_F(FilePickerTest, InsideADirectoryItsFilesAndTheParent) {
    Start("{Down}{Down}{Down}{Enter}{Esc}");
    testing::AtWait list(*console, 5, [&] {
        EXPECT_EQ(ListRow(1), "old1    ");
        EXPECT_EQ(ListRow(2), "../     ");
        EXPECT_EQ(ListRow(3), "A:      ");
        EXPECT_EQ(TextAt(*p, 4, 12, static_cast<int>(work.size()) + 4), work + "/OLD");
        EXPECT_EQ(p->screen.depth, 1);
    });
    EXPECT_EQ(FilePicker(*p, "*.SCR", Options(12)), work + "/OLD/");
    EXPECT_EQ(platform::CurrentDirectory(), work);
}

TEST_F(FilePickerTest, DirectoryRestoredAfterAnError) {
    // Whatever unwinds the picker while it stands in OLD (here the key script
    // running out) must not leave the user there.
    Start("{Down}{Down}{Down}{Enter}{F1}");
    EXPECT_THROW(FilePicker(*p, "*.SCR", Options(12)), platform::ScriptEnded);
    EXPECT_EQ(platform::CurrentDirectory(), work);
}

TEST_F(FilePickerTest, ManyEntriesScrollWithAMoreMark) {
    tree.Dir("C/BIG");
    for (int i = 0; i < 250; ++i) tree.File("C/BIG/F" + std::to_string(1000 + i) + ".SCR");
    for (int i = 0; i < 120; ++i) tree.Dir("C/BIG/D" + std::to_string(1000 + i));
    tree.Enter("C/BIG");
    const std::string big = tree.Path("C/BIG");
    Start("{Esc}");
    {
        testing::AtWait list(*console, 1, [&] {
            EXPECT_EQ(TopWindow(*p).height, 12);
            const Window& w = TopWindow(*p);
            EXPECT_EQ(TextAt(*p, 15, w.col + w.width / 2 - 3, 6), " more ");
        });
        FilePicker(*p, "*.SCR", Options(12));
    }
    // Every entry is reachable: the last file, the last directory, then drive A.
    EXPECT_EQ(Pick("{End}{Up}{Enter}{Esc}"), big + "/D1119/");
    EXPECT_EQ(Pick("{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}"
                   "{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{Enter}"),
              big + "/F1249");
    EXPECT_EQ(platform::CurrentDirectory(), big);
}

// Past 999 entries an entry is still an entry: Enter on the thousandth
// picks it, Ins on it offers its name.
TEST_F(FilePickerTest, TheThousandthEntryIsPickedLikeAnyOther) {
    tree.Dir("C/HUGE");
    for (int i = 0; i < 1001; ++i) tree.File("C/HUGE/F" + std::to_string(1000 + i) + ".SCR");
    tree.Enter("C/HUGE");
    const std::string huge = tree.Path("C/HUGE");
    std::string toThousandth;
    for (int i = 0; i < 100; ++i) toThousandth += "{PgDn}";  // the bottom row, then 99 pages of 10
    EXPECT_EQ(Pick(toThousandth + "{Enter}"), huge + "/F1999");
    EXPECT_EQ(Pick(toThousandth + "{Ins}{Enter}"), huge + "/F1999.SCR");
}

// A picker in a configured directory gives the file with one extension
// whether it was listed or typed, with or without the extension.
TEST_F(FilePickerTest, PickFileInDirectoryGivesEachFileOneExtension) {
    tree.File("C/WORK/readme");
    tree.File("C/WORK/readme.scr");
    struct Case {
        const char* keys;
        std::string result;
    } cases[] = {
        {"{Enter}", work + "/cust.SCR"},
        {"{F10}cust{Enter}", work + "/CUST.SCR"},
        {"{F10}cust.scr{Enter}", work + "/CUST.SCR"},
        {"{F10}CUST.SCR{Enter}", work + "/CUST.SCR"},
        {"{F10}notes.txt{Enter}", work + "/NOTES.TXT"},  // another file, typed in full, is taken as it is
        {"{F10}readme{Enter}", work + "/README.SCR"},    // the name with the extension comes first
        {"{Ins}{Enter}", work + "/cust.SCR"},
        {"{Esc}", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Start(c.keys);
        std::string directory = work;
        EXPECT_EQ(PickFileInDirectory(*p, "*.SCR", "Directory: ", directory), c.result);
        EXPECT_TRUE(console->Finished());
        EXPECT_EQ(platform::CurrentDirectory(), work);
    }
}

TEST_F(FilePickerTest, EmptyDirectoryEndsWithoutAWindow) {
    tree.Dir("E");
    platform::SetDriveTableForTesting("E=" + tree.Path("E"));
    tree.Enter("E");
    EXPECT_EQ(Pick(""), tree.Path("E") + "/");  // a drive root with nothing in it: no choice, no key read
}

}  // namespace
}  // namespace vora
