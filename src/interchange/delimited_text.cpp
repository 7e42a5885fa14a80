#include "interchange/delimited_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/cp437.h"
#include "platform/text_encoding.h"

namespace vora {
namespace {

constexpr char DosEndByte = '\x1A';

// The end of the line closes an item just as a comma does. A false result also proves that
// s[after] exists, which lets the callers look at that character without a check of their own.
bool EndsQuotedItem(std::string_view s, size_t after) { return after >= s.size() || s[after] == ','; }

// Whether `s` ends inside a quoted item that is still open, by the same
// rules DelimitedItems reads items with. `inside`: `s` continues a quoted
// item opened before it.
bool EndsInsideQuotes(std::string_view s, bool inside) {
    if (!inside && s.find('"') == std::string_view::npos) return false;
    bool quoted = inside;
    size_t i = 0;
    for (;;) {
        if (!quoted) {
            // At the start of an item: a quote opens it, else it runs to the next comma.
            if (i >= s.size()) return false;
            if (s[i] == '"') {
                quoted = true;
                ++i;
                continue;
            }
            const size_t comma = s.find(',', i);
            if (comma == std::string_view::npos) return false;
            i = comma + 1;
            continue;
        }
        const size_t q = s.find('"', i);
        if (q == std::string_view::npos) return true;
        if (q + 1 < s.size() && s[q + 1] == '"') {
            i = q + 2;  // a doubled quote: one quote of the value
        } else if (EndsQuotedItem(s, q + 1)) {
            if (q + 1 >= s.size()) return false;
            quoted = false;
            i = q + 2;  // past the comma
        } else {
            i = q + 1;
        }
    }
}

// `piece` with every CR left out, copied in runs between them.
void AppendWithoutCr(std::string& out, std::string_view piece) {
    for (;;) {
        const size_t cr = piece.find('\r');
        out.append(piece.substr(0, cr));
        if (cr == std::string_view::npos) return;
        piece.remove_prefix(cr + 1);
    }
}

// A stored character as an export line holds it.
constexpr char AsExported(char c) {
    if (c == '"') return '\'';
    return c == '\0' || c == '\r' || c == '\n' ? ' ' : c;
}

// What an export line does with each stored code, as bits.
enum : uint8_t {
    Mended = 1,     // written as another character: a quote, a NUL or a line end
    Blank = 2,      // written as a blank
    MultiByte = 4,  // more than one byte in UTF-8
};

constexpr std::array<uint8_t, 256> ExportClassOf = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const auto e = static_cast<unsigned char>(AsExported(static_cast<char>(c)));
        t[c] = static_cast<uint8_t>((e != c ? Mended : 0) | (e == ' ' ? Blank : 0) |
                                    (e < 32 || e >= 127 ? MultiByte : 0));
    }
    return t;
}();

uint8_t ExportClass(char c) { return ExportClassOf[static_cast<unsigned char>(c)]; }

constexpr uint64_t EveryByte = 0x0101010101010101ULL;
constexpr uint64_t HighBits = 0x8080808080808080ULL;

// Whether any of eight bytes is below 32, above 126 or a quote: only those
// have a class.
bool AnyClassed(uint64_t word) {
    const uint64_t below32 = (word - EveryByte * 32) & ~word;
    const uint64_t above126 = word + EveryByte;
    const uint64_t quote = word ^ (EveryByte * '"');
    return ((below32 | above126 | word | ((quote - EveryByte) & ~quote)) & HighBits) != 0;
}

// The classes of the bytes of `v`, or-ed together; eight bytes a step where none has one.
uint8_t ExportClasses(std::string_view v) {
    uint8_t found = 0;
    size_t i = 0;
    for (; i + 8 <= v.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, v.data() + i, sizeof word);
        if (!AnyClassed(word)) continue;
        for (size_t k = i; k < i + 8; ++k) found |= ExportClass(v[k]);
    }
    for (; i < v.size(); ++i) found |= ExportClass(v[i]);
    return found;
}

// The length of `v` without what exports as trailing blanks.
size_t WithoutTrailingBlanks(std::string_view v) {
    size_t end = v.size();
    for (;;) {
        while (end >= 8) {
            uint64_t word;
            std::memcpy(&word, v.data() + end - 8, sizeof word);
            if (word != EveryByte * ' ') break;
            end -= 8;
        }
        if (end == 0 || !(ExportClass(v[end - 1]) & Blank)) return end;
        --end;
    }
}

std::string Plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

bool DelimitedItems::Next(std::string& value) {
    if (Done_) return false;
    value.clear();
    Quoted_ = Unclosed_ = false;
    const std::string_view s = Line_;
    if (Pos_ < s.size() && s[Pos_] == '"') {
        Quoted_ = true;
        size_t i = Pos_ + 1;
        for (;;) {
            const size_t q = s.find('"', i);
            if (q == std::string_view::npos) {
                value.append(s.substr(i));
                Unclosed_ = Done_ = true;
                break;
            }
            value.append(s.substr(i, q - i));
            if (q + 1 < s.size() && s[q + 1] == '"') {
                value += '"';  // two quotes stand for one and never close the item
                i = q + 2;
                continue;
            }
            if (EndsQuotedItem(s, q + 1)) {
                if (q + 1 >= s.size()) Done_ = true;
                else Pos_ = q + 2;
                break;
            }
            value += '"';
            i = q + 1;
        }
    } else {
        const size_t comma = s.find(',', Pos_);
        std::string_view item = s.substr(Pos_, comma == std::string_view::npos ? comma : comma - Pos_);
        for (;;) {
            const size_t q = item.find('"');
            value.append(item.substr(0, q));
            if (q == std::string_view::npos) break;
            item.remove_prefix(q + 1);
        }
        if (comma == std::string_view::npos) Done_ = true;
        else Pos_ = comma + 1;
    }
    if (HasNul_) std::replace(value.begin(), value.end(), '\0', ' ');
    return true;
}

bool DelimitedItems::Next(std::string_view& value, std::string& scratch) {
    const std::string_view s = Line_;
    if (Done_ || HasNul_) {
        const bool got = Next(scratch);
        value = scratch;
        return got;
    }
    if (Pos_ < s.size() && s[Pos_] == '"') {
        const size_t q = s.find('"', Pos_ + 1);
        if (q == std::string_view::npos) {
            value = s.substr(Pos_ + 1);
            Quoted_ = Unclosed_ = Done_ = true;
            return true;
        }
        if (q + 1 >= s.size() || s[q + 1] == ',') {
            value = s.substr(Pos_ + 1, q - Pos_ - 1);
            Quoted_ = true;
            Unclosed_ = false;
            if (q + 1 >= s.size()) Done_ = true;
            else Pos_ = q + 2;
            return true;
        }
    } else {
        const size_t comma = s.find(',', Pos_);
        const std::string_view item = s.substr(Pos_, comma == std::string_view::npos ? comma : comma - Pos_);
        if (item.find('"') == std::string_view::npos) {
            value = item;
            Quoted_ = Unclosed_ = false;
            if (comma == std::string_view::npos) Done_ = true;
            else Pos_ = comma + 1;
            return true;
        }
    }
    // A quote inside the value: read the common way.
    const bool got = Next(scratch);
    value = scratch;
    return got;
}

std::vector<std::string> SplitDelimitedLine(std::string_view line, bool* anyQuoted) {
    std::vector<std::string> items;
    DelimitedItems reader(line);
    std::string value;
    bool quoted = false;
    while (reader.Next(value)) {
        items.push_back(value);
        quoted = quoted || reader.lastQuoted();
    }
    if (anyQuoted) *anyQuoted = quoted;
    return items;
}

std::vector<std::string> ParseDelimitedLine(std::string_view line, int fieldCount, const std::vector<int>& widths,
                                            ImportChanges* changes) {
    std::vector<std::string> values(static_cast<size_t>(std::max(fieldCount, 0)) + 1);
    DelimitedItems reader(line);
    std::string item;
    int k = 0;
    bool extra = false;
    while (reader.Next(item)) {
        if (++k > fieldCount) {
            extra = extra || item.find_first_not_of(' ') != std::string::npos;
            continue;
        }
        const size_t w = static_cast<size_t>(std::max(widths[static_cast<size_t>(k)], 0));
        if (changes && item.size() > w) ++changes->Cut;
        values[static_cast<size_t>(k)] = std::move(item);
        item.clear();
    }
    for (int f = 1; f <= fieldCount; ++f)
        values[static_cast<size_t>(f)].resize(static_cast<size_t>(std::max(widths[static_cast<size_t>(f)], 0)), ' ');
    if (changes && extra) ++changes->ExtraItems;
    return values;
}

void AppendDelimitedRecord(std::string& out, std::string_view line, int fieldCount, const std::vector<int>& widths) {
    DelimitedItems reader(line);
    std::string scratch;
    std::string_view item;
    int k = 1;
    for (; k <= fieldCount && reader.Next(item, scratch); ++k) {
        const size_t w = static_cast<size_t>(std::max(widths[static_cast<size_t>(k)], 0));
        out.append(item.substr(0, w));
        if (item.size() < w) out.append(w - item.size(), ' ');
    }
    for (; k <= fieldCount; ++k) out.append(static_cast<size_t>(std::max(widths[static_cast<size_t>(k)], 0)), ' ');
}

int CountDelimitedItems(std::string_view line) {
    DelimitedItems items(line);
    std::string value;
    int n = 0;
    while (items.Next(value)) ++n;
    return n;
}

size_t StringSource::Read(char* buffer, size_t size) {
    const size_t n = std::min(size, Text_.size());
    std::copy_n(Text_.data(), n, buffer);
    Text_.remove_prefix(n);
    return n;
}

DelimitedLines::DelimitedLines(ByteSource& source, size_t maxLineBytes, size_t chunkBytes)
    : Source_(source), MaxLineBytes_(maxLineBytes), ChunkBytes_(std::max<size_t>(chunkBytes, 1)) {}

void DelimitedLines::StartAfterFirstLine(int firstItems) {
    FirstItems_ = firstItems;
    AtStart_ = false;
}

bool DelimitedLines::Fill() {
    if (SourceDone_) return false;
    Buffer_.erase(0, BufferPos_);
    BufferPos_ = 0;
    const size_t had = Buffer_.size();
    Buffer_.resize(had + ChunkBytes_);
    const size_t n = Source_.Read(Buffer_.data() + had, ChunkBytes_);
    Buffer_.resize(had + n);
    if (n == 0) SourceDone_ = true;
    return n > 0;
}

// One physical line: up to the next LF, every CR dropped. False at the end
// of the text and at a line longer than the bound.
bool DelimitedLines::ReadPhysical(Physical& line) {
    if (TooLong_) return false;
    line.Text.clear();
    line.Bytes = 0;
    bool ended = false;
    for (;;) {
        if (BufferPos_ >= Buffer_.size() && !Fill()) break;
        const size_t lf = Buffer_.find('\n', BufferPos_);
        const size_t end = lf == std::string::npos ? Buffer_.size() : lf;
        AppendWithoutCr(line.Text, std::string_view(Buffer_).substr(BufferPos_, end - BufferPos_));
        line.Bytes += end - BufferPos_;
        BufferPos_ = end;
        // CRs are dropped, but count towards a bound of their own.
        if (line.Text.size() > MaxLineBytes_ || line.Bytes / 2 > MaxLineBytes_) {
            ++Physical_;
            TooLong_ = true;
            return false;
        }
        if (lf != std::string::npos) {
            ++BufferPos_;
            ++line.Bytes;
            ended = true;
            break;
        }
    }
    if (!ended && (line.Bytes == 0 || line.Text == std::string_view(&DosEndByte, 1))) return false;
    ++Physical_;
    if (AtStart_) {
        AtStart_ = false;
        if (std::string_view(line.Text).substr(0, platform::ByteOrderMark.size()) == platform::ByteOrderMark) {
            line.Text.erase(0, platform::ByteOrderMark.size());
            ByteOrderMark_ = true;
        }
    }
    if (!InvalidUtf8_ && !platform::IsAllAscii(line.Text)) {
        NonAscii_ = true;
        InvalidUtf8_ = !platform::IsValidUtf8(line.Text);
    }
    return true;
}

bool DelimitedLines::TakePhysical(Physical& line) {
    if (Pending_.empty()) {
        if (!ReadPhysical(line)) return false;
    } else {
        line = std::move(Pending_.front());
        Pending_.pop_front();
    }
    Consumed_ += line.Bytes;
    return true;
}

bool DelimitedLines::Next(std::string& line) {
    // Read into a buffer kept from line to line, then swapped with the caller's.
    Physical& first = Scratch_;
    do {
        if (!TakePhysical(first)) return false;
    } while (first.Text.empty());
    line.swap(first.Text);
    // The file's first line is never joined into more items than it has alone.
    if (FirstItems_ < 0) FirstItems_ = CountDelimitedItems(line);
    if (!EndsInsideQuotes(line, false)) return true;
    std::string whole = line;
    for (size_t k = 0; k < static_cast<size_t>(MaxJoinedLines); ++k) {
        if (k == Pending_.size()) {
            Physical more;
            if (!ReadPhysical(more)) break;
            Pending_.push_back(std::move(more));
        }
        whole += ' ';
        const size_t start = whole.size();
        whole += Pending_[k].Text;
        if (EndsInsideQuotes(std::string_view(whole).substr(start), true)) continue;
        if (CountDelimitedItems(whole) == FirstItems_) {
            for (size_t i = 0; i <= k; ++i) {
                Consumed_ += Pending_.front().Bytes;
                Pending_.pop_front();
            }
            Joined_ += static_cast<int>(k + 1);
            line = std::move(whole);
        }
        break;
    }
    return true;
}

namespace {

// The items of the first line of `text`, as DelimitedLines counts them.
int FirstLineItems(std::string_view text) {
    StringSource source(text);
    DelimitedLines lines(source, SIZE_MAX, 4096);
    std::string first;
    return lines.Next(first) ? CountDelimitedItems(first) : 0;
}

}  // namespace

bool NextDelimitedLine(std::string_view text, size_t& pos, std::string& line, int* joined) {
    if (pos >= text.size()) return false;
    StringSource source(text.substr(pos));
    DelimitedLines lines(source, SIZE_MAX, 4096);
    if (pos > 0) lines.StartAfterFirstLine(FirstLineItems(text));
    const bool got = lines.Next(line);
    pos = got ? pos + lines.consumed() : text.size();
    if (joined) *joined += lines.joinedBreaks();
    return got;
}

std::string DelimitedTextFromFile(std::string_view bytes, ImportChanges& changes) {
    return DelimitedTextFromFile(std::string(bytes), changes);
}

std::string DelimitedTextFromFile(std::string&& bytes, ImportChanges& changes) {
    platform::ForeignText t = platform::DecodeForeignText(std::move(bytes));
    changes.Unmapped += t.Unmapped;
    return std::move(t.Cp437);
}

std::string ImportChangesNote(const ImportChanges& c) {
    std::vector<std::string> parts;
    if (c.Unmapped > 0) parts.push_back(Plural(c.Unmapped, "character", "characters") + " became \"?\"");
    if (c.Cut > 0) parts.push_back(Plural(c.Cut, "value", "values") + " cut to fit");
    if (c.ExtraItems > 0)
        parts.push_back(Plural(c.ExtraItems, "line had", "lines had") + " items beyond the last field");
    if (c.JoinedLines > 0)
        parts.push_back(Plural(c.JoinedLines, "line break", "line breaks") + " inside quotes read as blanks");
    std::string note;
    for (const std::string& part : parts) note += (note.empty() ? "" : ", ") + part;
    return note;
}

void AppendExportValue(std::string& out, std::string_view v, platform::Charset charset) {
    // Stored NULs are blanks; a line end inside a value would split the record.
    v = v.substr(0, WithoutTrailingBlanks(v));
    const uint8_t found = ExportClasses(v);
    if (charset == platform::Charset::Utf8 && (found & MultiByte)) {
        for (char raw : v) {
            const char c = AsExported(raw);
            if (static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127) out += c;
            else platform::AppendUtf8(out, platform::Cp437ToUnicode(static_cast<uint8_t>(c)));
        }
        return;
    }
    // Copied whole, then the few characters an export line changes.
    const size_t at = out.size();
    out.append(v);
    if (!(found & Mended)) return;
    char* p = out.data() + at;
    for (size_t i = 0; i < v.size(); ++i) p[i] = AsExported(p[i]);
}

namespace {

// Sixteen bytes of a record copied, and what they hold as bits (bit i for
// byte i): the bytes that are not blanks, and those not written as they are
// stored (a double quote, a code below 32 or above 126).
struct ChunkBits {
    uint32_t Shown;
    uint32_t Mended;
};

ChunkBits MoveSixteen(char* to, const char* from) {
#ifdef __SSE2__
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
    const auto blanks = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
    // The plain codes 32..126 moved to -128..-34 as signed bytes: one compare.
    const __m128i beyond = _mm_cmpgt_epi8(_mm_add_epi8(v, _mm_set1_epi8(96)), _mm_set1_epi8(-34));
    const __m128i mended = _mm_or_si128(beyond, _mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
    return {~blanks, static_cast<uint32_t>(_mm_movemask_epi8(mended))};
#else
    ChunkBits bits{0, 0};
    for (int i = 0; i < 16; ++i) {
        if (from[i] != ' ') bits.Shown |= 1u << i;
        if (ExportClass(from[i]) & ~Blank) bits.Mended |= 1u << i;
    }
    std::memcpy(to, from, 16);
    return bits;
#endif
}

}  // namespace

RecordLineWriter::RecordLineWriter(std::vector<FieldPlace> places, platform::Charset charset)
    : Places_(std::move(places)), Charset_(charset) {}

size_t RecordLineWriter::MaxLineBytes(size_t length) const {
    // A character takes up to three bytes in UTF-8; a step writes up to 15 past a value.
    size_t bytes = 3 + 16;
    for (const FieldPlace& f : Places_) bytes += 3 + 3 * std::min(f.Width, length - std::min(f.Start, length));
    return bytes;
}

void RecordLineWriter::PlanSteps(size_t length) const {
    Steps_.clear();
    for (const FieldPlace& f : Places_) {
        const size_t from = std::min(f.Start, length);
        const size_t width = std::min(f.Width, length - from);
        Steps_.push_back({from, width, (1u << std::min<size_t>(width, 16)) - 1});
    }
    StepsLength_ = length;
}

char* RecordLineWriter::WritePlain(char* o, std::string_view record) const {
    if (StepsLength_ != record.size()) PlanSteps(record.size());
    const char* const r = record.data();
    *o++ = '"';
    // Every value is moved sixteen bytes a step and ends after its last byte
    // that is not a blank; whether any byte needs mending is asked once a line.
    uint32_t mended = 0;
    for (const Step& s : Steps_) {
        const char* const value = r + s.From;
        if (s.Width <= 16) {
            const ChunkBits bits = MoveSixteen(o, value);
            mended |= bits.Mended & s.FirstBits;
            o += std::bit_width(bits.Shown & s.FirstBits);
        } else {
            size_t shown = 0;
            for (size_t at = 0; at < s.Width; at += 16) {
                const uint32_t inValue = (1u << std::min<size_t>(16, s.Width - at)) - 1;
                const ChunkBits bits = MoveSixteen(o + at, value + at);
                mended |= bits.Mended & inValue;
                if (const uint32_t shownHere = bits.Shown & inValue) shown = at + std::bit_width(shownHere);
            }
            o += shown;
        }
        o = std::copy_n("\",\"", 3, o);
    }
    if (mended) return nullptr;
    if (!Steps_.empty()) o -= 3;
    return std::copy_n("\"\r\n", 3, o);
}

char* RecordLineWriter::Write(char* o, std::string_view record, size_t readable) const {
    // Sixteen bytes are read from the start of every value: a record at the
    // end of what may be read is read from a copy with room after it.
    if (readable - record.size() < 16) {
        Padded_.assign(record);
        Padded_.append(16, ' ');
        record = std::string_view(Padded_).substr(0, record.size());
    }
    if (char* end = WritePlain(o, record)) return end;
    std::string line = "\"";
    bool first = true;
    for (const FieldPlace& f : Places_) {
        if (!first) line += "\",\"";
        first = false;
        AppendExportValue(line, f.Start < record.size() ? record.substr(f.Start, f.Width) : std::string_view{},
                          Charset_);
    }
    line += "\"\r\n";
    return std::copy(line.begin(), line.end(), o);
}

void RecordLineWriter::Append(std::string& out, std::string_view record) const {
    const size_t at = out.size();
    out.resize(at + MaxLineBytes(record.size()));
    char* end = Write(out.data() + at, record, record.size());
    out.resize(static_cast<size_t>(end - out.data()));
}

void AppendExportLine(std::string& out, const std::vector<std::string_view>& values, platform::Charset charset) {
    out += '"';
    for (size_t k = 0; k < values.size(); ++k) {
        if (k > 0) out += "\",\"";
        AppendExportValue(out, values[k], charset);
    }
    out += "\"\r\n";
}

std::string ExportLine(const std::vector<std::string_view>& values) {
    std::string out;
    AppendExportLine(out, values);
    return out;
}

}  // namespace vora
