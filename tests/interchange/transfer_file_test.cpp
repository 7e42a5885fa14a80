/*
 * Feeds transfer files written as string literals to the parser and checks the target name, the
 * field pairs and the counts that come back, then checks how field names are matched. Read
 * flattens a result into plain strings so that whole lists compare at once. Tests that need the
 * counts or a failed parse call ParseTransferFile themselves.
 */
#include <gtest/gtest.h>

#include "interchange/transfer_file.h"

namespace vora {
namespace {

struct Pairs {
    std::string Target;
    std::vector<std::pair<std::string, std::string>> Pairs;
};

Pairs Read(const std::string& text, int maxPairs = 10) {
    auto map = ParseTransferFile(text, maxPairs);
    if (!map) return {"<none>", {}};
    Pairs out{map->Target, {}};
    for (const auto& pr : map->Pairs) out.Pairs.emplace_back(pr.Source, pr.Target);
    return out;
}

TEST(TransferFile, HandWrittenFilesReadAlike) {
    const Pairs expected{"SUB\\CUST", {{"NAME:", "FULL NAME:"}, {"ZIP:", "ZIP:"}}};
    // Commas and line ends separate items alike, and blank lines or a trailing comma add no empty
    // item that would shift the pairing.
    struct Case {
        const char* What;
        std::string Text;
    } cases[] = {
        {"quoted, CR LF", "\"SUB\\CUST\"\r\n\"NAME:\",\"FULL NAME:\"\r\n\"ZIP:\",\"ZIP:\"\r\n\x1A"},
        {"LF only, no last line end", "\"SUB\\CUST\"\n\"NAME:\",\"FULL NAME:\"\n\"ZIP:\",\"ZIP:\""},
        {"unquoted with blanks around", "  SUB\\CUST \n NAME: , FULL NAME:\t\nZIP:,ZIP:\n"},
        {"blanks after a closing quote", "\"SUB\\CUST\"  \r\n\"NAME:\" , \"FULL NAME:\"\r\n\"ZIP:\" ,\"ZIP:\"\r\n"},
        {"blank lines and a trailing comma", "SUB\\CUST,\r\n\r\nNAME:,FULL NAME:,\n\nZIP:,ZIP:\n\n"},
        {"all on one line", "SUB\\CUST,NAME:,FULL NAME:,ZIP:,ZIP:"},
        {"one item per line", "SUB\\CUST\nNAME:\nFULL NAME:\nZIP:\nZIP:\n"},
        {"byte-order mark", "\xEF\xBB\xBFSUB\\CUST\nNAME:,FULL NAME:\nZIP:,ZIP:\n"},
        {"end byte stops the reading", "SUB\\CUST\nNAME:,FULL NAME:\nZIP:,ZIP:\n\x1A" "X:,Y:\n"},
    };
    for (const auto& c : cases) {
        Pairs got = Read(c.Text);
        EXPECT_EQ(got.Target, expected.Target) << c.What;
        EXPECT_EQ(got.Pairs, expected.Pairs) << c.What;
    }
}

TEST(TransferFile, QuotedItemsKeepCommasAndInnerQuotes) {
    // The quote after X is followed by Y, not by a comma or line end, so it stays in the item.
    Pairs got = Read("\"A,B\"\n\"X\"Y\",\"Z\"\n\"open to the end");
    EXPECT_EQ(got.Target, "A,B");
    ASSERT_EQ(got.Pairs.size(), 2u);
    EXPECT_EQ(got.Pairs[0], (std::pair<std::string, std::string>{"X\"Y", "Z"}));
    EXPECT_EQ(got.Pairs[1], (std::pair<std::string, std::string>{"open to the end", ""}));  // no target field
}

TEST(TransferFile, PairsBeyondTheLimitAreCountedNotRead) {
    // Seven items follow T: four fill the two pairs allowed, and the three left over count as two
    // pairs.
    auto map = ParseTransferFile("T\nA:,B:\nC:,D:\nE:,F:\nG:\n", 2);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->Pairs.size(), 2u);
    EXPECT_EQ(map->Pairs[1].Target, "D:");
    EXPECT_EQ(map->IgnoredPairs, 2);  // E:,F: and the lone G:

    map = ParseTransferFile("T\nA:,B:\n", 2);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->IgnoredPairs, 0);
}

TEST(TransferFile, Utf8TextBecomesCodePage437) {
    // "STRAßE:" and a character code page 437 lacks.
    auto map = ParseTransferFile("T\nSTRA\xC3\x9F" "E:,\xE2\x82\xAC:\n", 5);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->Pairs.size(), 1u);
    // The literal is split because E is a hex digit and would join the escape. The euro sign's
    // three UTF-8 bytes become a single question mark, counted once.
    EXPECT_EQ(map->Pairs[0].Source, "STRA\xE1" "E:");
    EXPECT_EQ(map->Pairs[0].Target, "?:");
    EXPECT_EQ(map->Unmapped, 1);
}

TEST(TransferFile, NoTargetNameIsNoTransferFile) {
    for (const char* text : {"", "\r\n\r\n", "\x1A", ",A:,B:", "\"\"\nA:,B:"})
        EXPECT_FALSE(ParseTransferFile(text, 5)) << '"' << text << '"';
}

// Marks are dropped only in the order @ then #, so "@#name:" matches and "#@NAME:" does not. Two
// empty names do not match.
TEST(TransferFile, NamesCompareWithoutCaseBlanksOrMarks) {
    struct Case {
        const char* Field;
        const char* Given;
        bool Same;
    } cases[] = {
        {"NAME:", "name:", true},     {"NAME:", " Name: ", true}, {"NAME:", "@NAME:", true},
        {"NAME:", "#NAME:", true},    {"NAME:", "@#name:", true}, {"NAME:", "#@NAME:", false},
        {"NAME:", "NAME", false},     {"NAME:", "NAMES:", false}, {"", "", false},
        {"\x81" "BER:", "\x81" "ber:", true},  // only a to z have capitals
        {"\x81" "BER:", "\x9A" "BER:", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SameFieldName(c.Field, c.Given), c.Same) << c.Field << " / " << c.Given;
}

}  // namespace
}  // namespace vora
