#include "interchange/delimited_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vora {
namespace {

using ItemList = std::vector<std::string>;

TEST(DelimitedTextTest, LinesSplitIntoTheirItems) {
    const std::string longValue(100000, 'x');
    struct Case {
        std::string Line;
        ItemList Items;
    } cases[] = {
        {"\"Smith, John\",\"Boston\"", {"Smith, John", "Boston"}},  // a comma inside quotes
        {"\"abc\"def\",12", {"abc\"def", "12"}},                    // a quote not followed by a comma
        {"a,b,c", {"a", "b", "c"}},
        {"", {""}},
        {",,", {"", "", ""}},                      // empty items
        {"a,", {"a", ""}},                         // a trailing comma gives one more item
        {"\"a,\"", {"a,"}},
        {"\"unclosed", {"unclosed"}},              // runs to the end, nothing added
        {"\"unclosed, still", {"unclosed, still"}},
        {"\"closed, then\",", {"closed, then", ""}},
        {"\"a\"b,c", {"a\"b,c"}},                  // never closed: the rest of the line
        {"ab\"c,d\"e", {"abc", "de"}},             // quotes removed from unquoted items
        {" \"x\"", {" x"}},                        // a blank first: not a quoted item
        {"\"  padded  \",x", {"  padded  ", "x"}}, // blanks kept
        {"\"He said \"\"hi\"\"\",2", {"He said \"hi\"", "2"}},  // doubled quotes read as one
        {"\"\"\"\"", {"\""}},
        {"\"a\"\",b", {"a\",b"}},                  // a doubled quote never closes, a comma after it or not
        {"\"a\"\"\",b", {"a\"", "b"}},
        {"1,\"{\"\"type\"\": \"\"Point\"\", \"\"coordinates\"\": [102.0, 0.5]}\"",
         {"1", "{\"type\": \"Point\", \"coordinates\": [102.0, 0.5]}"}},  // JSON as sqlite3 writes it
        {"\"\"\",x", {"\",x"}},
        {"\"a\"\"", {"a\""}},
        {"\"\",\"\"", {"", ""}},
        {std::string("a\0b,\"c\0\"", 8), {"a b", "c "}},  // NULs read as blanks
        {"\"" + longValue + "\",y", {longValue, "y"}},
        {"\"x\",\"", {"x", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitDelimitedLine(c.Line), c.Items) << c.Line.substr(0, 40);
}

TEST(DelimitedTextTest, ItemsArePlacedIntoFieldsAtTheirWidths) {
    const std::vector<int> widths = {0, 3, 2};
    struct Case {
        const char* Line;
        ItemList Values;  // fields 1 and 2
        int Cut, Extra;
    } cases[] = {
        {"ab,c", {"ab ", "c "}, 0, 0},
        {"abcd,efg", {"abc", "ef"}, 2, 0},
        {"x", {"x  ", "  "}, 0, 0},             // a field without an item is blank
        {"a,b,c,d", {"a  ", "b "}, 0, 1},       // items beyond the fields are left out
        {"a,b,, ", {"a  ", "b "}, 0, 0},        // blank extra items lose nothing
        {"\"a,b\",\"c\"", {"a,b", "c "}, 0, 0},
    };
    for (const Case& c : cases) {
        ImportChanges changes;
        const auto values = ParseDelimitedLine(c.Line, 2, widths, &changes);
        ASSERT_EQ(values.size(), 3u);
        EXPECT_EQ(ItemList(values.begin() + 1, values.end()), c.Values) << c.Line;
        EXPECT_EQ(changes.Cut, c.Cut) << c.Line;
        EXPECT_EQ(changes.ExtraItems, c.Extra) << c.Line;
    }
}

TEST(DelimitedTextTest, TextIsReadLineByLine) {
    struct Case {
        std::string Text;
        ItemList Lines;
        int Joined;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}, 0},
        {"a\nb", {"a", "b"}, 0},                   // LF alone; a last line without a line end
        {"a\r\n\r\n\n b\r\n\r\n", {"a", " b"}, 0}, // empty lines carry no record
        {"a\r\n\x1A", {"a"}, 0},                   // the DOS end byte
        {"a\rb\r\n", {"ab"}, 0},                   // a CR inside a line is dropped
        {"a,b\r\n\"x\r\ny\",2\r\n3", {"a,b", "\"x y\",2", "3"}, 1},  // a line break inside quotes
        {"\"x\n\ny\"\n", {"\"x  y\""}, 2},
        {"\"unclosed\n4,5\n", {"\"unclosed", "4,5"}, 0},  // never closed: the next line stays a line
        {"\"a\"\"\n\"b\"\n", {"\"a\"\" \"b\""}, 1},   // a doubled quote leaves the item open
        {"\"a\"\"\"\n\"b\"\n", {"\"a\"\"\"", "\"b\""}, 0},
        {"a,b,c\n1,\"x\ny\",\"z\ny\"\n", {"a,b,c", "1,\"x y\",\"z y\""}, 2},
        // A stray quote closed a few lines on by a quote of another record:
        // the joined text has more items than the first line, so each line
        // stays a record and the stray item runs to the end of its line.
        {"n,t,z\nSmith,\"Boston,02110\nJones,Paris,75001\n\"Brown\",Rome,00100\n",
         {"n,t,z", "Smith,\"Boston,02110", "Jones,Paris,75001", "\"Brown\",Rome,00100"}, 0},
        // Nor is the first line joined into more items than it has alone.
        {"\"a\nb\",c,d\ne,f,g\n", {"\"a", "b\",c,d", "e,f,g"}, 0},
        {"\xEF\xBB\xBF\"x\n\",y\n", {"\"x", "\",y"}, 0},    // a byte-order mark is not text
        {"", {}, 0},
    };
    for (const Case& c : cases) {
        ItemList lines;
        size_t pos = 0;
        int joined = 0;
        std::string line;
        while (NextDelimitedLine(c.Text, pos, line, &joined)) lines.push_back(line);
        EXPECT_EQ(lines, c.Lines) << c.Text;
        EXPECT_EQ(joined, c.Joined) << c.Text;
    }
}

TEST(DelimitedTextTest, AStrayQuoteNeverTakesMoreThanItsBoundOfLines) {
    std::string text = "\"open\n";
    for (int i = 0; i < MaxJoinedLines + 5; ++i) text += "line\n";
    text += "end\"\n";
    size_t pos = 0;
    std::string line;
    ASSERT_TRUE(NextDelimitedLine(text, pos, line));
    EXPECT_EQ(line, "\"open");
    ASSERT_TRUE(NextDelimitedLine(text, pos, line));
    EXPECT_EQ(line, "line");
}

TEST(DelimitedTextTest, PiecesOfAnySizeGiveTheSameLinesAndTheBoundHolds) {
    const std::string texts[] = {
        "a,b\r\n\"x\r\ny\",2\r\n\r\n3\n",
        "\xEF\xBB\xBF\"q\"\"\n\"\"r\",s\n\"t,u\nv\n",
        "n,t,z\nSmith,\"Boston,02110\nJones,Paris,75001\n\"Brown\",Rome,00100\n\x1A",
        std::string(5000, 'x') + "\n" + std::string(300, ',') + "\n",
    };
    for (const std::string& text : texts) {
        std::vector<std::string> whole;
        StringSource all(text);
        DelimitedLines reference(all, SIZE_MAX, 1 << 20);
        std::string line;
        while (reference.Next(line)) whole.push_back(line);
        for (size_t chunk : {1, 2, 3, 7, 64}) {
            StringSource source(text);
            DelimitedLines lines(source, SIZE_MAX, chunk);
            std::vector<std::string> got;
            while (lines.Next(line)) got.push_back(line);
            EXPECT_EQ(got, whole) << chunk << ": " << text.substr(0, 30);
            EXPECT_EQ(lines.joinedBreaks(), reference.joinedBreaks());
            EXPECT_EQ(lines.consumed(), reference.consumed());
        }
    }
    // A line longer than the bound stops the reading at that line, in pieces or not.
    for (size_t chunk : {1, 5, 4096}) {
        const std::string text = "ab\n" + std::string(11, 'x') + "\ncd\n";
        StringSource source(text);
        DelimitedLines lines(source, 10, chunk);
        std::string line;
        EXPECT_TRUE(lines.Next(line));
        EXPECT_EQ(line, "ab");
        EXPECT_FALSE(lines.Next(line));
        EXPECT_TRUE(lines.tooLong());
        EXPECT_EQ(lines.physicalLines(), 2);
    }
    // A line of CRs alone counts too.
    const std::string crs(100, '\r');
    StringSource source(crs);
    DelimitedLines lines(source, 10, 8);
    std::string line;
    EXPECT_FALSE(lines.Next(line));
    EXPECT_TRUE(lines.tooLong());
}

TEST(DelimitedTextTest, ExportLinesQuoteEveryValueAndReadBackTheSame) {
    struct Case {
        std::vector<std::string_view> Values;
        const char* Line;
    } cases[] = {
        {{"Smith     ", "Boston", "   "}, "\"Smith\",\"Boston\",\"\"\r\n"},
        {{"  lead"}, "\"  lead\"\r\n"},
        {{"say \"hi\""}, "\"say 'hi'\"\r\n"},
        {{"a\",\"b", "c,d"}, "\"a','b\",\"c,d\"\r\n"},  // never a closing-quote sequence inside
        {{std::string_view("x\0y\r\n\0\0", 7)}, "\"x y\"\r\n"},
    };
    for (const Case& c : cases) {
        const std::string line = ExportLine(c.Values);
        EXPECT_EQ(line, c.Line);
        // Read back: one item per value, as written.
        size_t pos = 0;
        std::string read;
        ASSERT_TRUE(NextDelimitedLine(line, pos, read));
        const ItemList items = SplitDelimitedLine(read);
        ASSERT_EQ(items.size(), c.Values.size()) << c.Line;
        EXPECT_EQ(ExportLine(std::vector<std::string_view>(items.begin(), items.end())), line);
    }
}

TEST(DelimitedTextTest, TheNoteSaysWhatWasChanged) {
    EXPECT_EQ(ImportChangesNote({}), "");
    EXPECT_EQ(ImportChangesNote({1, 0, 0, 0}), "1 character became \"?\"");
    EXPECT_EQ(ImportChangesNote({3, 2, 1, 4}),
              "3 characters became \"?\", 2 values cut to fit, 1 line had items beyond the last field, 4 line "
              "breaks inside quotes read as blanks");
}

}  // namespace
}  // namespace vora
