// The line reader, the item splitter and the export line copy whole runs of
// bytes at a time; these tests hold each against a plain character-by-character
// reading of the same rules, on tricky lines and on generated ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "datafile/field_table.h"
#include "interchange/delimited_text.h"
#include "interchange/export.h"
#include "platform/cp437.h"
#include "platform/text_encoding.h"

namespace vora {
namespace {

// One character at a time: the items of `line`, each flagged when quoted or unclosed.
struct RefItem {
    std::string Value;
    bool Quoted = false, Unclosed = false;
    // Comparing all members lets a whole vector be checked with EXPECT_EQ, so an item with the
    // right text but a wrong flag still fails.
    bool operator==(const RefItem&) const = default;
};

// Returns only when an item has reached the end of the line, so there is at least one item: ""
// gives one empty item, and "a," gives "a" and an empty one.
std::vector<RefItem> ReferenceItems(std::string_view s) {
    std::vector<RefItem> items;
    size_t pos = 0;
    for (;;) {
        RefItem item;
        bool last = false;
        // Only a quote in the very first place opens a quoted item. With a blank before it the
        // item is unquoted, and its quotes are dropped.
        if (pos < s.size() && s[pos] == '"') {
            item.Quoted = true;
            size_t i = pos + 1;
            for (;; ++i) {
                if (i >= s.size()) {
                    item.Unclosed = last = true;
                    break;
                }
                if (s[i] != '"') {
                    item.Value += s[i];
                    continue;
                }
                // The doubled quote is tested before the closing one, so it can never close an
                // item. In "a"",b the two quotes add one quote to the value, the comma is then
                // plain text, and the item ends unclosed as a",b.
                if (i + 1 < s.size() && s[i + 1] == '"') {
                    item.Value += '"';
                    // Steps over the second quote of the pair; otherwise it would be read again as
                    // a quote of its own.
                    ++i;
                    continue;
                }
                // A quote that is the last character closes the item and the line, and Unclosed
                // stays false.
                if (i + 1 >= s.size()) {
                    last = true;
                    break;
                }
                // The next item starts after both the quote and the comma. If that comma ends the
                // line, pos equals the size, and the next round adds an empty unquoted item.
                if (s[i + 1] == ',') {
                    pos = i + 2;
                    break;
                }
                // A quote followed by anything else is text, and the item stays open: "a"b,c is
                // the single unclosed item a"b,c.
                item.Value += '"';
            }
        } else {
            size_t i = pos;
            for (; i < s.size() && s[i] != ','; ++i)
                if (s[i] != '"') item.Value += s[i];
            if (i >= s.size()) last = true;
            else pos = i + 1;
        }
        // NULs become blanks only after the item's bounds are settled, so they have no part in
        // finding quotes or commas.
        for (char& c : item.Value)
            if (c == '\0') c = ' ';
        items.push_back(item);
        if (last) return items;
    }
}

// The same item is passed to every call, so Next has to replace the earlier text, not add to it.
// The flags are read right after the call, while they still describe the item just returned.
std::vector<RefItem> FastItems(std::string_view line) {
    std::vector<RefItem> items;
    DelimitedItems reader(line);
    RefItem item;
    while (reader.Next(item.Value)) {
        item.Quoted = reader.lastQuoted();
        item.Unclosed = reader.lastUnclosed();
        items.push_back(item);
    }
    return items;
}

// With no values the result is still an empty pair of quotes and a line end. The values "ab " and
// "" give "ab","" and CR LF.
std::string ReferenceExportLine(const std::vector<std::string_view>& values, platform::Charset charset) {
    // Turning quotes into apostrophes means that a quote in the finished line can only be one that
    // encloses a value.
    auto exported = [](char c) -> char {
        if (c == '"') return '\'';
        return c == '\0' || c == '\r' || c == '\n' ? ' ' : c;
    };
    std::string out = "\"";
    for (size_t k = 0; k < values.size(); ++k) {
        if (k > 0) out += "\",\"";
        const std::string_view v = values[k];
        // The tail is judged after the exchange of characters, so NULs and line breaks at the end
        // go along with the blanks: "x", NUL, "y", CR, LF is written as "x y".
        size_t end = v.size();
        while (end > 0 && exported(v[end - 1]) == ' ') --end;
        for (size_t i = 0; i < end; ++i) {
            const char c = exported(v[i]);
            const auto u = static_cast<unsigned char>(c);
            // In UTF-8 only bytes 32 to 126 are copied as they are. Control bytes and 127 go
            // through the code page table as well as the high bytes, since they stand for symbols
            // there.
            if (charset == platform::Charset::Cp437 || (u >= 32 && u < 127)) out += c;
            else platform::AppendUtf8(out, platform::Cp437ToUnicode(u));
        }
    }
    return out + "\"\r\n";
}

// Builds the fixed-width record. Fields count from 1, so widths[0] is not used. With widths 1, 3
// and 8, the line "ab,c" gives "a", "c  " and eight blanks, twelve bytes in all.
std::string ReferenceRecord(std::string_view line, int fields, const std::vector<int>& widths) {
    const std::vector<RefItem> items = ReferenceItems(line);
    std::string out;
    for (int k = 1; k <= fields; ++k) {
        std::string v = static_cast<size_t>(k) <= items.size() ? items[static_cast<size_t>(k) - 1].Value : "";
        // One resize both cuts a long value and pads a short one; a width of 0 leaves nothing.
        v.resize(static_cast<size_t>(widths[static_cast<size_t>(k)]), ' ');
        out += v;
    }
    return out;
}

// Lines with every character an item can turn on, and generated ones.
std::vector<std::string> TrickyLines() {
    // Lines holding a NUL are given with their length, as a plain literal would end at the NUL. In
    // the last line the 300 quotes are one item: the first opens it, 149 pairs each give a quote,
    // and the last closes it before the comma.
    std::vector<std::string> lines = {
        "",
        ",",
        ",,,",
        "a,b,c",
        "\"a\",\"b\",\"c\"",
        "\"Smith, John\",Boston",
        "\"He said \"\"hi\"\"\",2",
        "\"\"\"\"",
        "\"\"",
        "\"\",\"\"",
        "\"a\"b,c",
        "ab\"c,d\"e",
        "\"unclosed, still",
        "\"a\"\",b",
        "\"a\"\"\",b",
        " \"x\" , y ",
        "trailing blanks   ,\"  \"   ",
        std::string("nul\0inside,\"q\0\"", 16),
        "caf\xC3\xA9,\xE2\x98\xBA smile",                       // UTF-8
        "\x82t\x82,\x01\x02\x03,\x7F,\xFF,\xB0\xB1\xB2",        // code page 437 symbols
        "\"quoted, with \xC9\",\x1A",
        std::string(5000, 'x') + "," + std::string(300, '"') + ",\"" + std::string(70, ',') + "\"",
    };
    // The seed is fixed, so each call gives the same lines and a failure can be repeated.
    std::mt19937 gen(7);
    // The count of 15 takes in the NUL that ends the literal, and another is added. Of the 16
    // places, three are quotes, two commas and two NULs, so short lines often open, double and
    // close items.
    const std::string alphabet = std::string("ab ,,\"\"\"\x82\xC3\xA9\x01\x7F\xFF", 15) + std::string(1, '\0');
    for (int n = 0; n < 3000; ++n) {
        std::string line;
        const int length = static_cast<int>(gen() % 40);
        for (int i = 0; i < length; ++i) line += alphabet[gen() % alphabet.size()];
        lines.push_back(line);
    }
    return lines;
}

TEST(DelimitedFastPathTest, ItemsAndRecordsReadAsCharacterByCharacter) {
    // Entry 0 is a filler, since fields count from 1. Field 4 has no width, so its item must be
    // passed over without shifting field 5.
    const std::vector<int> widths = {0, 1, 3, 8, 0, 12};
    for (const std::string& line : TrickyLines()) {
        SCOPED_TRACE(line);
        const std::vector<RefItem> want = ReferenceItems(line);
        EXPECT_EQ(FastItems(line), want);
        std::vector<RefItem> viewed;
        DelimitedItems reader(line);
        std::string_view value;
        std::string scratch;
        // Each view is copied to a string before the next call, so the check doesn't depend on how
        // long the view or the scratch text stays unchanged.
        while (reader.Next(value, scratch))
            viewed.push_back({std::string(value), reader.lastQuoted(), reader.lastUnclosed()});
        EXPECT_EQ(viewed, want);
        EXPECT_EQ(CountDelimitedItems(line), static_cast<int>(want.size()));
        for (int fields : {1, 3, 5}) {
            // The text already there shows that the record is appended and leaves what came before
            // it alone.
            std::string record = "kept";
            AppendDelimitedRecord(record, line, fields, widths);
            EXPECT_EQ(record, "kept" + ReferenceRecord(line, fields, widths));
            std::string parsed;
            // Entry 0 is joined in too, so it must be empty for the text to match.
            for (const std::string& v : ParseDelimitedLine(line, fields, widths)) parsed += v;
            EXPECT_EQ(parsed, ReferenceRecord(line, fields, widths));
        }
        // The cast matters where char is signed: a byte such as 0x82 would be negative there and
        // pass as below 0x80.
        EXPECT_EQ(platform::IsAllAscii(line),
                  std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    }
}

TEST(DelimitedFastPathTest, ExportLinesWriteAsCharacterByCharacter) {
    std::vector<std::string> values = TrickyLines();
    values.push_back("ends in line breaks\r\n\r\n");
    values.push_back(std::string("blank tail \0 \r \n  ", 18));
    values.push_back("   ");
    // One value with each of the 256 bytes once, so every exchange and every code page symbol is
    // met.
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    values.push_back(all);
    for (auto charset : {platform::Charset::Cp437, platform::Charset::Utf8}) {
        // Slides over the values three at a time, so most are tried in several places of the line,
        // always with an empty value before the last. Adding to i rather than subtracting from the
        // size keeps the unsigned bound from wrapping.
        for (size_t i = 0; i + 2 < values.size(); ++i) {
            const std::vector<std::string_view> line = {values[i], values[i + 1], "", values[i + 2]};
            std::string out = "before";
            AppendExportLine(out, line, charset);
            ASSERT_EQ(out, "before" + ReferenceExportLine(line, charset)) << i;
        }
    }
}

TEST(DelimitedFastPathTest, RecordLinesTakeTheFieldsAskedForInAnyOrder) {
    FieldTable t;
    t.Resize(4);
    t.FieldCount = 4;
    for (int f = 1; f <= 4; ++f) t.At(f).Width = std::vector<int>{2, 3, 0, 4}[static_cast<size_t>(f) - 1];
    // Running sums of the widths 2, 3, 0 and 4, with entry 0 unused. The first record gives "ab",
    // "'de", "" and "  fg"; its last two bytes lie past the layout.
    const std::vector<int> starts = {0, 0, 2, 5, 5};
    for (const std::string record : {"ab\"de\r\nfghi", "abc", ""}) {
        for (const std::vector<int>& fields : std::vector<std::vector<int>>{
                 {1, 2, 3, 4}, {4, 1, 2}, {2, 2}, {0, 4, 9, 1}, {3}, {}}) {
            std::vector<std::string_view> values;
            for (int f : fields) {
                // A number outside the layout writes no value at all, not an empty one: {0, 4, 9,
                // 1} gives a line of two values.
                if (f < 1 || f > t.FieldCount) continue;
                const size_t at = static_cast<size_t>(starts[static_cast<size_t>(f)]);
                const size_t width = static_cast<size_t>(t.At(f).Width);
                // The start is tested first because substr throws when it lies past the end. In
                // "abc", field 2 is cut short to "c" and field 4 is empty.
                values.push_back(at < record.size() ? std::string_view(record).substr(at, width) : std::string_view{});
            }
            for (auto charset : {platform::Charset::Cp437, platform::Charset::Utf8}) {
                std::string out = "x";
                AppendRecordLine(out, t, record, fields, charset);
                EXPECT_EQ(out, "x" + ReferenceExportLine(values, charset)) << record << " " << fields.size();
            }
        }
    }
}

TEST(DelimitedFastPathTest, GeneratedRecordsOfEveryFieldWriteAsCharacterByCharacter) {
    // Records of every field in order take the one-pass line when no byte
    // needs mending: generated layouts and records, mostly plain, some with
    // a byte that does, some shorter or longer than the layout. (A record
    // whose bytes are all plain takes it.)
    std::mt19937 gen(32);
    const std::string plain = "AZaz09 .,$@-'";
    const std::string mended = std::string("\"\r\n\x01\x7f\x80\xe9\xff", 8) + std::string(1, '\0');
    int takenPlain = 0;
    for (int n = 0; n < 2000; ++n) {
        FieldTable t;
        t.Resize(static_cast<int>(gen() % 30));
        t.FieldCount = t.FieldCapacity;
        size_t length = 0;
        for (FieldDef& f : t.Fields()) {
            f.Width = static_cast<int>(gen() % 21);
            length += static_cast<size_t>(f.Width);
        }
        // About one record in eight gets a length from 0 to nine bytes over the layout's. The
        // added 10 also keeps the divisor above zero when there are no fields.
        if (gen() % 8 == 0) length = gen() % (length + 10);
        std::string record;
        while (record.size() < length) {
            // Runs of one character, clipped to the room left, give long stretches of blanks
            // within and at the end of values.
            const size_t run = std::min<size_t>(1 + gen() % 12, length - record.size());
            const char c = gen() % 3 == 0 ? ' ' : plain[gen() % plain.size()];
            record.append(run, c);
        }
        if (!record.empty() && gen() % 4 == 0) record[gen() % record.size()] = mended[gen() % mended.size()];
        std::vector<std::string_view> values;
        size_t at = 0;
        for (int f = 1; f <= t.FieldCount; ++f) {
            values.push_back(at < record.size() ? std::string_view(record).substr(at, static_cast<size_t>(t.At(f).Width))
                                                : std::string_view{});
            at += static_cast<size_t>(t.At(f).Width);
        }
        // Counts the records without a byte to mend; an empty record counts too.
        takenPlain += std::none_of(record.begin(), record.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u < 32 || u > 126 || c == '"';
        });
        for (auto charset : {platform::Charset::Cp437, platform::Charset::Utf8}) {
            std::string out = "x";
            AppendRecordLine(out, t, record, AllFields(t), charset);
            ASSERT_EQ(out, "x" + ReferenceExportLine(values, charset)) << n;
        }
    }
    // About a quarter of the nonempty records get a byte to mend, so some 1500 of the 2000 should
    // be plain. The bounds fail the test if a change to the generator leaves either kind too rare.
    EXPECT_GT(takenPlain, 1000);
    EXPECT_LT(takenPlain, 1900);
}

TEST(DelimitedFastPathTest, LinesWrittenIntoABufferFromABlockOfRecordsWriteAsCharacterByCharacter) {
    // A batch export writes the lines of a block of records one after
    // another into one buffer, reading sixteen bytes at a time past a value
    // and past a record (never past the block): generated layouts, places
    // in any order, repeated or past the end of the record, and records of
    // quotes, commas, blanks, high bytes, NULs and line ends, or none.
    std::mt19937 gen(4000);
    const std::string bytes = std::string("AZaz09 ,,\"'\x7f\x80\xb0\xe9\xff\r\n\x01", 18) + std::string(1, '\0');
    for (int n = 0; n < 600; ++n) {
        std::vector<FieldPlace> places;
        const size_t length = gen() % 70;
        // A start may lie up to seven bytes past the record and a width may reach 39, so places
        // overlap, run over the end or miss the record altogether.
        for (size_t k = 0, count = gen() % 12; k < count; ++k) places.push_back({gen() % (length + 8), gen() % 40});
        const int records = 1 + static_cast<int>(gen() % 6);
        std::string block;
        for (int r = 0; r < records; ++r) {
            const int kind = static_cast<int>(gen() % 4);  // blank, plain, with any byte
            for (size_t i = 0; i < length; ++i) {
                const bool blank = kind == 0 || gen() % 3 == 0;
                // The first nine entries of bytes are letters, digits, a blank and commas, so
                // kinds 1 and 2 hold nothing that needs an exchange.
                block += blank ? ' ' : kind == 3 ? bytes[gen() % bytes.size()] : bytes[gen() % 9];
            }
        }
        // Held in a buffer of its exact size, so that a read past it is caught.
        const std::vector<char> held(block.begin(), block.end());
        for (auto charset : {platform::Charset::Cp437, platform::Charset::Utf8}) {
            const RecordLineWriter writer(places, charset);
            std::string want, got(4, 'x');
            for (int r = 0; r < records; ++r) {
                const std::string_view record(held.data() + static_cast<size_t>(r) * length, length);
                std::vector<std::string_view> values;
                for (const FieldPlace& f : places)
                    values.push_back(f.Start < record.size() ? record.substr(f.Start, f.Width) : std::string_view{});
                want += ReferenceExportLine(values, charset);
                const size_t at = got.size();
                // Room for the longest possible line is made before the write, and the pointer is
                // taken after the resize, which may move the buffer.
                got.resize(at + writer.MaxLineBytes(length));
                // The last argument is the count of bytes from this record's start to the end of
                // the block, which bounds the reading ahead. With three records of 20 bytes, the
                // second gets 40 and the last only its own 20.
                char* end = writer.Write(got.data() + at, record, block.size() - static_cast<size_t>(r) * length);
                ASSERT_LE(end, got.data() + got.size());
                // Cut back to what was written, so that the next line starts right behind this
                // one.
                got.resize(static_cast<size_t>(end - got.data()));
            }
            ASSERT_EQ(got, "xxxx" + want) << n;
        }
    }
}

TEST(DelimitedFastPathTest, LineEndsReadTheSameWithCrOrWithout) {
    // CRs dropped anywhere leave the same lines; joins and line ends included.
    std::mt19937 gen(11);
    const std::vector<std::string> lines = TrickyLines();
    // Six lines to a text let an unclosed quote meet the lines after it, so joining is tried as
    // well as plain splitting.
    for (int n = 0; n < 300; ++n) {
        std::string plain, withCr;
        for (int k = 0; k < 6; ++k) {
            const std::string& line = lines[gen() % lines.size()];
            for (char c : line) {
                if (gen() % 9 == 0) withCr += '\r';
                plain += c;
                withCr += c;
            }
            plain += '\n';
            withCr += gen() % 2 ? "\r\n" : "\n";
        }
        // Each text has its own position, as the added CRs move the offsets apart. The joined
        // counts add up over the calls and are compared once both texts have ended.
        size_t a = 0, b = 0;
        std::string lineA, lineB;
        int joinedA = 0, joinedB = 0;
        for (;;) {
            const bool gotA = NextDelimitedLine(plain, a, lineA, &joinedA);
            const bool gotB = NextDelimitedLine(withCr, b, lineB, &joinedB);
            ASSERT_EQ(gotA, gotB);
            if (!gotA) break;
            ASSERT_EQ(lineA, lineB);
        }
        EXPECT_EQ(joinedA, joinedB);
    }
}

}  // namespace
}  // namespace vora
