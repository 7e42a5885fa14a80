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

constexpr uint8_t Text = 0x1E, Frame = 0x1B, High = 0x70;

struct FilePickerTest : testing::Headless {
    testing::TempTree Tree;
    std::string Work;
    void SetUp() override {
        Tree.Dir("C/WORK/OLD");
        Tree.Dir("A/DISK");
        Tree.File("C/WORK/cust.scr");
        Tree.File("C/WORK/ORDERS.SCR");
        Tree.File("C/WORK/notes.txt");
        Tree.File("C/WORK/OLD/old1.scr");
        Tree.File("A/floppy.scr");
        platform::SetDriveTableForTesting("C=" + Tree.Path("C") + ";A=" + Tree.Path("A"));
        Tree.Enter("C/WORK");
        Work = Tree.Path("C/WORK");
    }
    std::string Pick(const std::string& script, const std::string& pattern = "*.SCR", int maxHeight = 12) {
        Start(script);
        return FilePicker(*P, pattern, Options(maxHeight));
    }
    static FilePickerOptions Options(int maxHeight) {
        FilePickerOptions o;
        o.Row = 4;
        o.Col = 10;
        o.MaxHeight = maxHeight;
        o.TextAttr = o.ShadowAttr = Text;
        o.FrameAttr = Frame;
        o.HighlightAttr = High;
        return o;
    }
    // The list rows of the open picker window (row 5 onwards, interior column 2).
    std::string ListRow(int r, int width = 8) const { return TextAt(*P, 4 + r, 12, width); }
};

TEST_F(FilePickerTest, ListsFilesThenDirectoriesThenOtherDrives) {
    Start("{Esc}");
    testing::AtWait list(*Console, 1, [&] {
        EXPECT_EQ(ListRow(1), "cust    ");
        EXPECT_EQ(ListRow(2), "ORDERS  ");
        EXPECT_EQ(ListRow(3), "../     ");
        EXPECT_EQ(ListRow(4), "OLD/    ");
        EXPECT_EQ(ListRow(5), "A:      ");  // C: is current and not listed
        // Window: 5 entries + 2 rows, width of the path + 3; the path on the top frame.
        const Window& w = TopWindow(*P);
        EXPECT_EQ(w.Row, 4);
        EXPECT_EQ(w.Col, 10);
        EXPECT_EQ(w.Height, 7);
        EXPECT_EQ(w.Width, static_cast<int>(Work.size()) + 3);
        EXPECT_EQ(TextAt(*P, 4, 12, static_cast<int>(Work.size())), Work);
        EXPECT_EQ(AttrAt(4, 12), Frame);
        EXPECT_EQ(AttrAt(5, 11), High);
    });
    EXPECT_EQ(FilePicker(*P, "*.SCR", Options(12)), Work + "/");
    EXPECT_EQ(platform::CurrentDirectory(), Work);
}

TEST_F(FilePickerTest, Choices) {
    struct Case {
        const char* Keys;
        const char* Pattern;
        std::string Result;
    } cases[] = {
        {"{Enter}", "*.SCR", Work + "/cust"},  // without the extension
        {"{Down}{Enter}", "*.SCR", Work + "/ORDERS"},
        {"{Esc}", "*.SCR", Work + "/"},
        {"{Del}", "*.SCR", Work + "/"},
        {"{Down}{Down}{Down}{Enter}{Esc}", "*.SCR", Work + "/OLD/"},  // walked in, Esc there
        {"{Down}{Down}{Down}{Enter}{Enter}", "*.SCR", Work + "/OLD/old1"},
        {"{Down}{Down}{Down}{Enter}{Down}{Enter}{Esc}", "*.SCR", Work + "/"},  // in and out again
        {"{Down}{Down}{Down}{Down}{Enter}{Enter}", "*.SCR", Tree.Path("A") + "/floppy"},  // drive A
        {"{F10}cust{Enter}", "*.SCR", Work + "/CUST.SCR"},  // the pattern's extension added
        {"{F10}{Enter}", "*.SCR", Work + "/"},
        {"{F10}nothere{Enter}", "*.SCR", Work + "/"},
        {"{F10}notes.txt{Enter}", "*.SCR", Work + "/NOTES.TXT"},
        {"{F10}old/{Enter}{Enter}", "*.SCR", Work + "/OLD/old1"},  // a typed directory is entered
        {"{F10}nope/{Enter}{Enter}{Esc}", "*.SCR", Work + "/"},      // a missing one asks, then gives up
        {"{F10}nope/{Enter}old{Enter}{Esc}", "*.SCR", Work + "/OLD/"},
        {"{Ins}{Enter}", "*.SCR", Work + "/cust.SCR"},
        {"{Down}{Enter}", "*.*", Work + "/notes.txt"},
        {"{Enter}", "*.*", Work + "/cust.scr"},
        {"{F10}OLD\\OLD1.SCR{Enter}", "*.SCR", Work + "/OLD\\OLD1.SCR"},  // relative to where the picker stood
        {"{Down}{Down}{Down}{Enter}{F10}../NOTES.TXT{Enter}", "*.SCR", Work + "/OLD/../NOTES.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Keys) + " " + c.Pattern);
        EXPECT_EQ(Pick(c.Keys, c.Pattern), c.Result);
        EXPECT_EQ(platform::CurrentDirectory(), Work);
        EXPECT_EQ(P->Screen.Depth, 0);
    }
}

TEST_F(FilePickerTest, AllFilesPatternShowsPaddedNames) {
    Start("{Esc}");
    testing::AtWait list(*Console, 1, [&] {
        EXPECT_EQ(ListRow(1, 12), "cust    .scr");
        EXPECT_EQ(ListRow(2, 12), "notes   .txt");
        EXPECT_EQ(ListRow(3, 12), "ORDERS  .SCR");
    });
    FilePicker(*P, "*.*", Options(12));
}

TEST_F(FilePickerTest, InsideADirectoryItsFilesAndTheParent) {
    Start("{Down}{Down}{Down}{Enter}{Esc}");
    testing::AtWait list(*Console, 5, [&] {
        EXPECT_EQ(ListRow(1), "old1    ");
        EXPECT_EQ(ListRow(2), "../     ");
        EXPECT_EQ(ListRow(3), "A:      ");
        EXPECT_EQ(TextAt(*P, 4, 12, static_cast<int>(Work.size()) + 4), Work + "/OLD");
        EXPECT_EQ(P->Screen.Depth, 1);
    });
    EXPECT_EQ(FilePicker(*P, "*.SCR", Options(12)), Work + "/OLD/");
    EXPECT_EQ(platform::CurrentDirectory(), Work);
}

TEST_F(FilePickerTest, DirectoryRestoredAfterAnError) {
    // Whatever unwinds the picker while it stands in OLD (here the key script
    // running out) must not leave the user there.
    Start("{Down}{Down}{Down}{Enter}{F1}");
    EXPECT_THROW(FilePicker(*P, "*.SCR", Options(12)), platform::ScriptEnded);
    EXPECT_EQ(platform::CurrentDirectory(), Work);
}

TEST_F(FilePickerTest, ManyEntriesScrollWithAMoreMark) {
    Tree.Dir("C/BIG");
    for (int i = 0; i < 250; ++i) Tree.File("C/BIG/F" + std::to_string(1000 + i) + ".SCR");
    for (int i = 0; i < 120; ++i) Tree.Dir("C/BIG/D" + std::to_string(1000 + i));
    Tree.Enter("C/BIG");
    const std::string big = Tree.Path("C/BIG");
    Start("{Esc}");
    {
        testing::AtWait list(*Console, 1, [&] {
            EXPECT_EQ(TopWindow(*P).Height, 12);
            const Window& w = TopWindow(*P);
            EXPECT_EQ(TextAt(*P, 15, w.Col + w.Width / 2 - 3, 6), " more ");
        });
        FilePicker(*P, "*.SCR", Options(12));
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
    Tree.Dir("C/HUGE");
    for (int i = 0; i < 1001; ++i) Tree.File("C/HUGE/F" + std::to_string(1000 + i) + ".SCR");
    Tree.Enter("C/HUGE");
    const std::string huge = Tree.Path("C/HUGE");
    std::string toThousandth;
    for (int i = 0; i < 100; ++i) toThousandth += "{PgDn}";  // the bottom row, then 99 pages of 10
    EXPECT_EQ(Pick(toThousandth + "{Enter}"), huge + "/F1999");
    EXPECT_EQ(Pick(toThousandth + "{Ins}{Enter}"), huge + "/F1999.SCR");
}

// A picker in a configured directory gives the file with one extension
// whether it was listed or typed, with or without the extension.
TEST_F(FilePickerTest, PickFileInDirectoryGivesEachFileOneExtension) {
    Tree.File("C/WORK/readme");
    Tree.File("C/WORK/readme.scr");
    struct Case {
        const char* Keys;
        std::string Result;
    } cases[] = {
        {"{Enter}", Work + "/cust.SCR"},
        {"{F10}cust{Enter}", Work + "/CUST.SCR"},
        {"{F10}cust.scr{Enter}", Work + "/CUST.SCR"},
        {"{F10}CUST.SCR{Enter}", Work + "/CUST.SCR"},
        {"{F10}notes.txt{Enter}", Work + "/NOTES.TXT"},  // another file, typed in full, is taken as it is
        {"{F10}readme{Enter}", Work + "/README.SCR"},    // the name with the extension comes first
        {"{Ins}{Enter}", Work + "/cust.SCR"},
        {"{Esc}", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Keys);
        Start(c.Keys);
        std::string directory = Work;
        EXPECT_EQ(PickFileInDirectory(*P, "*.SCR", "Directory: ", directory), c.Result);
        EXPECT_TRUE(Console->Finished());
        EXPECT_EQ(platform::CurrentDirectory(), Work);
    }
}

TEST_F(FilePickerTest, EmptyDirectoryEndsWithoutAWindow) {
    Tree.Dir("E");
    platform::SetDriveTableForTesting("E=" + Tree.Path("E"));
    Tree.Enter("E");
    EXPECT_EQ(Pick(""), Tree.Path("E") + "/");  // a drive root with nothing in it: no choice, no key read
}

}  // namespace
}  // namespace vora
