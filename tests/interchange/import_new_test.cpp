/*
 * Checks how a delimited text becomes a new datafile, both through the menu command with scripted
 * keys and through the steps beneath it. Those steps decode the text, count the fields of its
 * first line, measure the widths and write fixed-width records. Run makes a DATA directory for the
 * results, and a successful import leaves it as the current directory, so later relative names
 * refer to DATA. BuildFrom skips the prompts and writes straight to the given base name.
 */
#include "interchange/import_new.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>

#include "datafile/datafile_fixture.h"
#include "datafile/screen_file.h"
#include "interchange/export.h"
#include "support/at_wait.h"
#include "support/file_faults.h"

namespace vora {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

// Cuts as well as pads: the result has exactly `w` characters, like a field in a record.
std::string Pad(std::string v, int w) {
    v.resize(static_cast<size_t>(w), ' ');
    return v;
}

// The layout and records a delimited text gives, through the same steps as the menu.
struct Built {
    FieldCount Count;
    DelimitedLayout Layout;
    ImportChanges Changes;
    // Starts as a failure, so that a text refused before the build cannot pass for a built one.
    BuildResult Result = BuildResult::WriteError;
};

// The order matters: the count fills Layout.Fields before the measuring step uses the layout, and
// the build needs the widths from that step. Changes collects what decoding and measuring altered.
Built BuildFrom(const std::string& base, const std::string& bytes) {
    Built b;
    const std::string text = DelimitedTextFromFile(bytes, b.Changes);
    b.Count = CountDelimitedFields(text, b.Layout.Fields);
    // Any other count means the text is refused, and Result keeps its starting value.
    if (b.Count != FieldCount::Found && b.Count != FieldCount::OneField) return b;
    MeasureDelimitedText(text, b.Layout, b.Changes);
    b.Result = BuildDatafile(base, text, b.Layout);
    return b;
}

struct ImportNewTest : testing::DatafileTest {
    vora::Next Next = Next::Stay;

    void Run(const std::string& script, const std::function<void()>& before = {}) {
        if (!StartProgram(script)) return;
        InitWindowing(*P);
        P->Settings.DataDir = (Dir / "DATA").string() + "/";
        std::filesystem::create_directory(Dir / "DATA");
        // Runs after the program and the DATA directory exist, so it can arm faults and attach
        // checks to the console.
        if (before) before();
        Next = ImportNewDatafile(*P);
        // A fault left armed would otherwise reach the file access of the checks that follow or of
        // the next Run.
        platform::ClearFaults();
    }
    std::string Screen() const {
        std::string s;
        for (int row = 1; row <= 25; ++row) s += TextAt(*P, row, 1, 80) + "\n";
        return s;
    }
    bool Shows(const std::string& text) const { return Screen().find(text) != std::string::npos; }
    // Every file of the directory but the lock files, which stay once made.
    std::vector<std::string> Files(const std::filesystem::path& where) const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(where))
            if (e.path().extension() != ".LCK") names.push_back(e.path().filename().string());
        // A directory is listed in no fixed order. Sorting by bytes puts capitals first, so ".cal"
        // comes after ".SCR".
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The longest values have 7, 6 and 5 characters ("  Jones", "Boston", "12345"), which makes a
// record of 18 bytes.
const char* const People = "\"Smith\",\"Boston\",\"\"\r\n\"  Jones\",\"Paris\",\"1\"\r\n\"Brown\",\"\",\"12345\"\r\n";

TEST_F(ImportNewTest, BuildsNonameInTheDataDirectoryRenamesAndOpensIt) {
    WriteBytes("PEOPLE.CSV", People);
    Run("PEOPLE.CSV{Enter}CONTACTS{Enter}");
    EXPECT_EQ(Next, Next::OpenOther);
    EXPECT_EQ(P->Settings.DatafileName, "CONTACTS");
    EXPECT_EQ(std::filesystem::current_path(), Dir / "DATA");
    EXPECT_EQ(Files(Dir / "DATA"), (std::vector<std::string>{"CONTACTS.QBX", "CONTACTS.SCR", "CONTACTS.cal"}));
    // The first line ends with the number of fields, and the number after each name is its width.
    EXPECT_EQ(ReadBytes("CONTACTS.SCR"),
              "3500,\"\",1,1,3\r\n\"F1:\",7,2,1,\"\"\r\n\"F2:\",6,3,1,\"\"\r\n\"F3:\",5,4,1,\"\"\r\n");
    EXPECT_EQ(ReadBytes("CONTACTS.QBX"), "Smith  Boston     " "  JonesParis 1    " "Brown        12345");

    // It opens as any datafile does, and its export gives back the same lines.
    LoadScreenFile(*P);
    // The records have no separators, so the field widths from the screen file must be loaded
    // first to tell where one ends.
    OpenRecordFile(*P);
    std::string out;
    for (int n = 1; n < P->Records.NextRecordNumber; ++n)
        AppendRecordLine(out, P->Fields, PeekRecord(*P, n), AllFields(P->Fields));
    // Equality to the byte is possible because People is already in the form the export writes:
    // all items quoted, no trailing blanks, CR LF at the end of each line.
    EXPECT_EQ(out, People);
}

TEST_F(ImportNewTest, WithoutARenameTheDatafileIsNoname) {
    WriteBytes("PEOPLE.CSV", People);
    Run("PEOPLE.CSV{Enter}{Esc}");
    EXPECT_EQ(Next, Next::OpenOther);
    EXPECT_EQ(P->Settings.DatafileName, "NONAME");
    EXPECT_TRUE(std::filesystem::exists(Dir / "DATA" / "NONAME.QBX"));
    // The text file was in Dir, but nothing of the new datafile may be written beside it.
    EXPECT_FALSE(std::filesystem::exists(Dir / "NONAME.SCR"));
}

TEST_F(ImportNewTest, NoFileMeansBackToTheMenuWithoutAMessage) {
    for (const char* keys : {"{Esc}{Esc}", "NOPE.CSV{Enter}"}) {
        Run(keys);
        EXPECT_EQ(Next, Next::Stay) << keys;
        EXPECT_TRUE(Files(Dir / "DATA").empty()) << keys;
    }
}

TEST_F(ImportNewTest, RefusedFilesLeaveNothingWritten) {
    std::string many;
    // Counting from 0 up to and including MaxRecords gives one line more than is allowed.
    for (int i = 0; i <= MaxRecords; ++i) many += "a,b\r\n";
    // 250 commas make 251 items, which is already too many. A first line of 79 characters without
    // comma or quote is refused even though the next line has two items; a later test shows that
    // 78 are accepted.
    struct Case {
        std::string Text;
        const char* Message;
    } cases[] = {
        {many, TooManyRecords},
        {std::string(251, ',') + "\r\n", TooManyFields},  // 252 items
        {std::string(250, ',') + "\r\n", TooManyFields},
        {std::string(79, 'x') + "\r\na,b\r\n", CannotDetermineFields},
        {"\r\n\r\n", CannotDetermineFields},
        {"a,b\r\n" + std::string(MaxLineBytes + 1, 'x') + "\r\n", "Line 2 too long to import - Maximum is 65,536"},
    };
    for (const Case& c : cases) {
        WriteBytes("IN.CSV", c.Text);
        // A new check for each case, filled in once Run has started the program. "IN.CSV" and
        // Enter are seven keys, so the message is up at wait 8.
        std::optional<testing::AtWait> told;
        Run("IN.CSV{Enter}{Enter}", [&] {
            // The message waits for its key.
            told.emplace(*Console, 8, [&] { EXPECT_TRUE(Shows(c.Message)) << c.Message; });
        });
        EXPECT_TRUE(Files(Dir / "DATA").empty()) << c.Message;
    }
}

TEST_F(ImportNewTest, ExactlyTheMaximumOfLinesIsAccepted) {
    std::string lines;
    for (int i = 1; i <= MaxRecords; ++i) lines += std::to_string(i) + ",x\r\n";
    const Built b = BuildFrom("BIG", lines);
    EXPECT_EQ(b.Layout.Records, MaxRecords);
    EXPECT_EQ(b.Result, BuildResult::Built);
    // Six bytes a record: five for the longest number and one for the "x".
    EXPECT_EQ(std::filesystem::file_size("BIG.QBX"), static_cast<uintmax_t>(MaxRecords) * 6);
}

TEST_F(ImportNewTest, ALineWithoutCommaOrQuoteGivesOneFieldAfterTheMessage) {
    WriteBytes("IN.CSV", std::string(78, 'x') + "\r\nshort\r\n" + std::string(90, 'y') + "\r\n");
    // The first Enter ends the file name, the second answers the message, and Esc declines the new
    // name.
    Run("IN.CSV{Enter}{Enter}{Esc}");
    EXPECT_EQ(Next, Next::OpenOther);
    EXPECT_EQ(ReadBytes("NONAME.SCR"), "3500,\"\",1,1,1\r\n\"F1:\",79,2,1,\"\"\r\n");
    // The first line decides on one field, but all lines decide its width. The 90 characters of
    // the last line take it to the limit of 79 and lose 11, while the 78 of the first gain one
    // blank.
    EXPECT_EQ(ReadBytes("NONAME.QBX"), Pad(std::string(78, 'x'), 79) + Pad("short", 79) + std::string(79, 'y'));
}

TEST_F(ImportNewTest, AFieldIsAsWideAsItsLongestValueAsPlaced) {
    // The value keeps its inner quote, so it needs 7 characters, not 6.
    const Built b = BuildFrom("Q", "\"abc\"def\",1\r\nx,22\r\n");
    // Fields count from 1, so entry 0 is unused.
    EXPECT_EQ(b.Layout.Width, (std::vector<int>{0, 7, 2}));
    EXPECT_EQ(ReadBytes("Q.QBX"), "abc\"def1 x      22");
    // Longer than 79: cut, and told.
    const Built c = BuildFrom("L", "\"" + std::string(100, 'v') + "\",1\r\n");
    EXPECT_EQ(c.Layout.Width[1], 79);
    // Cut counts values, not characters: 21 characters are lost here, yet it is one cut.
    EXPECT_EQ(c.Changes.Cut, 1);
}

TEST_F(ImportNewTest, ManyFieldsAreLaidOutLeftToRightUpToRow22) {
    DelimitedLayout layout;
    layout.Fields = 30;
    // 31 entries for 30 fields, because entry 0 is unused.
    layout.Width.assign(31, 10);
    FieldTable t;
    ASSERT_TRUE(ParseScreenFile(NewScreenFileText(layout), t, LoadPurpose::DataEntry));
    // A field takes its label, its width and one blank: 3 + 10 + 1 = 14 columns for F1 to F9,
    // hence 1, 15, 29, 43, 57. A sixth would start at 71 and run past column 80, so it opens row
    // 2. From F10 on the label is one longer, so field 12 starts at 16.
    struct Place {
        int Field, Row, LabelCol;
    } places[] = {{1, 1, 1}, {2, 1, 15}, {5, 1, 57}, {6, 2, 1}, {10, 2, 57}, {11, 3, 1}, {12, 3, 16}};
    for (const Place& pl : places) {
        EXPECT_EQ(t.At(pl.Field).Row, pl.Row) << pl.Field;
        // Column is where the value begins. The label stands directly before it, so its length is
        // taken off.
        EXPECT_EQ(t.At(pl.Field).Column - static_cast<int>(t.At(pl.Field).Name.size()), pl.LabelCol) << pl.Field;
    }
    layout.Fields = MaxFields;
    layout.Width.assign(MaxFields + 1, 79);
    ASSERT_TRUE(ParseScreenFile(NewScreenFileText(layout), t, LoadPurpose::DataEntry));
    EXPECT_EQ(t.At(22).Row, 22);
    // Fields this wide take a row each down to row 22, and all the remaining ones share that row.
    // The label of the last field has 5 characters, which puts its value in column 6.
    EXPECT_EQ(t.At(MaxFields).Row, 22);
    EXPECT_EQ(t.At(MaxFields).Column, 1 + 5);
}

TEST_F(ImportNewTest, AFullDiskWritesNothingAndKeepsTheOldNoname) {
    WriteBytes("PEOPLE.CSV", People);
    // Made before Run so that an older NONAME is already there when the import starts.
    std::filesystem::create_directory("DATA");
    WriteBytes("DATA/NONAME.SCR", "3500,\"\",1,1,1\r\n\"F1:\",3,2,1,\"\"\r\n");
    WriteBytes("DATA/NONAME.QBX", "abcdef");
    WriteBytes("DATA/NONAME.cal", "F1:\r\n1+1\r\nEOB\r\n");
    // The message waits for its key.
    std::optional<testing::AtScriptEnd> told;
    Run("PEOPLE.CSV{Enter}", [&] {
        platform::InjectFault(platform::FileOp::Write, 1, ENOSPC, true);
        told.emplace(*Console, "{Enter}", [&] { EXPECT_TRUE(Shows(NotEnoughSpace)); });
    });
    // The exact list also shows that the failed build left no partial or temporary file behind.
    EXPECT_EQ(Files(Dir / "DATA"), (std::vector<std::string>{"NONAME.QBX", "NONAME.SCR", "NONAME.cal"}));
    EXPECT_EQ(ReadBytes("NONAME.QBX"), "abcdef");
    // Without the fault the new NONAME replaces the old one whole, its calculations too.
    std::filesystem::current_path(Dir);
    // The import changed the current directory, so the step back to Dir is needed for PEOPLE.CSV
    // to be found again.
    Run("PEOPLE.CSV{Enter}{Esc}");
    EXPECT_EQ(Next, Next::OpenOther);
    EXPECT_EQ(ReadBytes("NONAME.QBX").size(), 54u);
    // The new fields are named F1: and so on as well, so an old calculation for F1: would apply to
    // unrelated data if it were kept.
    EXPECT_EQ(ReadBytes("NONAME.cal"), "");
}

// Uses the path of the source tree because the tests change the current directory. The bytes come
// back as stored, with any byte order mark and line ends.
std::string Fixture(const std::string& name) {
    return ReadBytes(std::string(VORA_SOURCE_DIR) + "/tests/interchange/files/" + name);
}

TEST_F(ImportNewTest, FilesWrittenByOtherProgramsImportAsExpected) {
    // Records lists the values without padding. A header line counts as an ordinary record, and an
    // empty Note means that nothing was altered.
    struct Case {
        const char* File;
        std::vector<std::vector<std::string>> Records;
        const char* Note;
    } cases[] = {
        {"sqlite.csv",  // written by sqlite3 -csv with headers
         {{"name", "town", "note"},
          {"Smith, John", "Boston", "said \"hi\""},
          {"Ann", "Z\x81rich", "two lines"},
          {"  Lead", "", ""},
          {"Bob", "42", "x"}},
         "1 line break inside quotes read as blanks"},
        {"rfc4180.csv",
         {{"Year", "Make", "Model", "Description", "Price"},
          {"1997", "Ford", "E350", "ac, abs, moon", "3000.00"},
          {"1999", "Chevy", "Venture \"Extended Edition\"", "", "4900.00"},
          {"1999", "Chevy", "Venture \"Extended Edition, Very Large\"", "", "5000.00"},
          {"1996", "Jeep", "Grand Cherokee", "MUST SELL! air, moon roof, loaded", "4799.00"}},
         "1 line break inside quotes read as blanks"},
        {"utf8_bom_crlf.csv", {{"Name", "City"}, {"Jos\x82", "K\x94ln"}, {"?uro", "??"}}, "3 characters became \"?\""},
        {"lf_only.csv", {{"a", "b"}, {"c", "d, e"}, {"f", "g"}}, ""},
    };
    for (const Case& c : cases) {
        const Built b = BuildFrom("REAL", Fixture(c.File));
        ASSERT_EQ(b.Result, BuildResult::Built) << c.File;
        // Must stop the test on a mismatch, since the loop below uses the number of expected
        // values to index Width.
        ASSERT_EQ(b.Layout.Fields, static_cast<int>(c.Records[0].size())) << c.File;
        std::string want;
        for (const auto& record : c.Records)
            for (size_t k = 0; k < record.size(); ++k) want += Pad(record[k], b.Layout.Width[k + 1]);
        EXPECT_EQ(ReadBytes("REAL.QBX"), want) << c.File;
        EXPECT_EQ(ImportChangesNote(b.Changes), c.Note) << c.File;
    }
}

TEST(ImportNewLayout, TheFieldCountComesFromTheFirstLineAsItStands) {
    int fields = 0;
    // Joined with the next line the first would have three items: it is not joined.
    EXPECT_EQ(CountDelimitedFields("\"a\nb\",c,d\ne,f,g\n", fields), FieldCount::Found);
    // The first line is just "a with its opening quote. That quote makes the result Found and not
    // OneField, although there is one item.
    EXPECT_EQ(fields, 1);
    // A cell holding a line break at the end of the first line keeps its count.
    EXPECT_EQ(CountDelimitedFields("a,\"b\nc\"\n1,2\n", fields), FieldCount::Found);
    // The line break falls inside the second item, so the first line has its two items with or
    // without the rest of the cell.
    EXPECT_EQ(fields, 2);
}

}  // namespace
}  // namespace vora
