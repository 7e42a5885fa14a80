/*
 * Checks how transfer file text is split into a target name and field pairs, and how field names
 * are compared, on strings alone without files or a Program. The first item is the target; the
 * items after it are taken in twos, source then target, and commas and line ends separate them
 * alike.
 */
#include <gtest/gtest.h>

#include "interchange/transfer_file.h"

namespace vora {
namespace {

struct Pairs {
    std::string target;
    std::vector<std::pair<std::string, std::string>> pairs;
};

Pairs Read(const std::string& text, int maxPairs = 10) {
    auto map = ParseTransferFile(text, maxPairs);
    if (!map) return {"<none>", {}};
    Pairs out{map->target, {}};
    for (const auto& pr : map->pairs) out.pairs.emplace_back(pr.source, pr.target);
    return out;
}

TEST(TransferFile, HandWrittenFilesReadAlike) {
    const Pairs expected{"SUB\\CUST", {{"NAME:", "FULL NAME:"}, {"ZIP:", "ZIP:"}}};
    struct Case {
        const char* what;
        std::string text;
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
        Pairs got = Read(c.text);
        EXPECT_EQ(got.target, expected.target) << c.what;
        EXPECT_EQ(got.pairs, expected.pairs) << c.what;
    }
}

// A quote inside an item ends it only when a separator follows, so "X"Y" reads as X"Y. An item
// never closed runs to the end of the text.
TEST(TransferFile, QuotedItemsKeepCommasAndInnerQuotes) {
    Pairs got = Read("\"A,B\"\n\"X\"Y\",\"Z\"\n\"open to the end");
    EXPECT_EQ(got.target, "A,B");
    ASSERT_EQ(got.pairs.size(), 2u);
    EXPECT_EQ(got.pairs[0], (std::pair<std::string, std::string>{"X\"Y", "Z"}));
    EXPECT_EQ(got.pairs[1], (std::pair<std::string, std::string>{"open to the end", ""}));  // no target field
}

TEST(TransferFile, PairsBeyondTheLimitAreCountedNotRead) {
    auto map = ParseTransferFile("T\nA:,B:\nC:,D:\nE:,F:\nG:\n", 2);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->pairs.size(), 2u);
    EXPECT_EQ(map->pairs[1].target, "D:");
    EXPECT_EQ(map->ignoredPairs, 2);  // E:,F: and the lone G:

    // Exactly as many pairs as allowed leaves nothing to report.
    map = ParseTransferFile("T\nA:,B:\n", 2);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->ignoredPairs, 0);
}

// The sharp s shrinks from two bytes to the single byte E1. The three bytes of the euro sign
// become one question mark and count as one unmapped character.
TEST(TransferFile, Utf8TextBecomesCodePage437) {
    // "STRAßE:" and a character code page 437 lacks.
    auto map = ParseTransferFile("T\nSTRA\xC3\x9F" "E:,\xE2\x82\xAC:\n", 5);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->pairs.size(), 1u);
    EXPECT_EQ(map->pairs[0].source, "STRA\xE1" "E:");
    EXPECT_EQ(map->pairs[0].target, "?:");
    EXPECT_EQ(map->unmapped, 1);
}

// The target name is missing in different ways: no text, blank lines, the end byte first, a
// leading comma, and an empty pair of quotes.
TEST(TransferFile, NoTargetNameIsNoTransferFile) {
    for (const char* text : {"", "\r\n\r\n", "\x1A", ",A:,B:", "\"\"\nA:,B:"})
        EXPECT_FALSE(ParseTransferFile(text, 5)) << '"' << text << '"';
}

// One @ and then one # may stand before the name, in that order: #@NAME: fails because @ is still
// there once # is passed over. The colon is part of the name, and two empty names do not match.
TEST(TransferFile, NamesCompareWithoutCaseBlanksOrMarks) {
    struct Case {
        const char* field;
        const char* given;
        bool same;
    } cases[] = {
        {"NAME:", "name:", true},     {"NAME:", " Name: ", true}, {"NAME:", "@NAME:", true},
        {"NAME:", "#NAME:", true},    {"NAME:", "@#name:", true}, {"NAME:", "#@NAME:", false},
        {"NAME:", "NAME", false},     {"NAME:", "NAMES:", false}, {"", "", false},
        {"\x81" "BER:", "\x81" "ber:", true},  // only a to z have capitals
        {"\x81" "BER:", "\x9A" "BER:", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SameFieldName(c.field, c.given), c.same) << c.field << " / " << c.given;
}

}  // namespace
}  // namespace vora
