/*
 * Turns delimited text into field values and field values into export lines. For reading, the text
 * is first converted to code page 437, NextDelimitedLine then cuts it into logical lines, and
 * DelimitedItems splits a line into items, which ParseDelimitedLine fits to the field widths.
 * EndsInsideQuotes follows the same quote rules as DelimitedItems::Next without collecting values,
 * so a change to one must be made in the other, or lines would be joined at places where the items
 * do not continue. The counts in ImportChanges add up from call to call.
 */
#include "interchange/delimited_text.h"

#include <algorithm>

#include "platform/text_encoding.h"

namespace vora {
namespace {

constexpr char kDosEndByte = '\x1A';

// The end of the line closes an item just as a comma does. A false result also proves that
// s[after] exists, which lets the callers look at that character without a check of their own.
bool EndsQuotedItem(std::string_view s, size_t after) { return after >= s.size() || s[after] == ','; }

// Whether `s` ends inside a quoted item that is still open, by the same
// rules DelimitedItems reads items with. `inside`: `s` continues a quoted
// item opened before it.
bool EndsInsideQuotes(std::string_view s, bool inside) {
    // A continuation starts in kQuoted, so a quote at its very beginning can close the item
    // instead of opening a new one.
    enum { kItemStart, kUnquoted, kQuoted } state = inside ? kQuoted : kItemStart;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        switch (state) {
            case kItemStart: state = c == '"' ? kQuoted : c == ',' ? kItemStart : kUnquoted; break;
            case kUnquoted:
                if (c == ',') state = kItemStart;
                break;
            case kQuoted:
                if (c != '"') break;
                if (EndsQuotedItem(s, i + 1)) {
                    if (i + 1 >= s.size()) return false;
                    state = kItemStart;
                    ++i;  // the comma
                } else if (s[i + 1] == '"' && !EndsQuotedItem(s, i + 2)) {
                    ++i;  // a doubled quote
                }
                break;
        }
    }
    return state == kQuoted;
}

// One physical line from `pos`: up to the next LF, every CR dropped.
void ReadPhysicalLine(std::string_view text, size_t& pos, std::string& line) {
    // Without a further LF, pos moves to the end of the text, which is what stops the loops of
    // NextDelimitedLine.
    const size_t lf = text.find('\n', pos);
    const size_t end = lf == std::string_view::npos ? text.size() : lf;
    line.clear();
    for (size_t i = pos; i < end; ++i)
        if (text[i] != '\r') line += text[i];
    pos = lf == std::string_view::npos ? text.size() : lf + 1;
}

// A stored character as an export line holds it.
char AsExported(char c) {
    if (c == '"') return '\'';
    return c == '\0' || c == '\r' || c == '\n' ? ' ' : c;
}

std::string Plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

bool DelimitedItems::Next(std::string& value) {
    // The end is a flag and not a position, because after "a," the position is already at the end
    // of the line while one more empty item is due. An empty line gives one empty item in the same
    // way.
    if (done_) return false;
    value.clear();
    quoted_ = unclosed_ = false;
    const std::string_view s = line_;
    if (pos_ < s.size() && s[pos_] == '"') {
        quoted_ = true;
        size_t i = pos_ + 1;
        for (;;) {
            const size_t q = s.find('"', i);
            if (q == std::string_view::npos) {
                value.append(s.substr(i));
                unclosed_ = done_ = true;
                break;
            }
            value.append(s.substr(i, q - i));
            if (EndsQuotedItem(s, q + 1)) {
                if (q + 1 >= s.size()) done_ = true;
                else pos_ = q + 2;
                break;
            }
            // "a""b" gives a"b, as both quotes are passed over for the one added here. In "a"" at
            // the end of a line the second quote closes the item, so the search resumes on it and
            // the value is a".
            value += '"';
            // Two quotes stand for one, unless the second closes the item.
            i = s[q + 1] == '"' && !EndsQuotedItem(s, q + 2) ? q + 2 : q + 1;
        }
    } else {
        const size_t comma = s.find(',', pos_);
        // A count of npos takes the rest of the line. Quotes inside are dropped: 12" pipe reads as
        // 12 pipe.
        const std::string_view item = s.substr(pos_, comma == std::string_view::npos ? comma : comma - pos_);
        for (char c : item)
            if (c != '"') value += c;
        if (comma == std::string_view::npos) done_ = true;
        else pos_ = comma + 1;
    }
    std::replace(value.begin(), value.end(), '\0', ' ');
    return true;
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
            // Blank items past the last field do not count, so trailing commas raise no note; a
            // line counts once however many extra items it has.
            extra = extra || item.find_first_not_of(' ') != std::string::npos;
            continue;
        }
        const size_t w = static_cast<size_t>(std::max(widths[static_cast<size_t>(k)], 0));
        // Measured before the cut and with blanks included: "Smith " in a field of width 5 counts
        // as cut though only a blank is lost.
        if (changes && item.size() > w) ++changes->cut;
        values[static_cast<size_t>(k)] = std::move(item);
        item.clear();
    }
    // Fields the line had no item for are still empty here and become all blanks, so a short line
    // still gives a full record.
    for (int f = 1; f <= fieldCount; ++f)
        values[static_cast<size_t>(f)].resize(static_cast<size_t>(std::max(widths[static_cast<size_t>(f)], 0)), ' ');
    if (changes && extra) ++changes->extraItems;
    return values;
}

bool NextDelimitedLine(std::string_view text, size_t& pos, std::string& line, int* joined) {
    for (;;) {
        if (pos >= text.size() || (pos + 1 == text.size() && text[pos] == kDosEndByte)) {
            pos = text.size();
            return false;
        }
        ReadPhysicalLine(text, pos, line);
        if (!line.empty()) break;
    }
    if (!EndsInsideQuotes(line, false)) return true;
    // A quoted value holding line breaks: joined when its closing quote comes soon enough.
    std::string more;
    // The joining works on copies, so that line and pos still describe the first physical line if
    // no closing quote turns up. For "a followed by b",c on the next line, whole becomes "a b",c
    // and joined grows by 1.
    size_t at = pos;
    std::string whole = line;
    for (int breaks = 1; breaks <= kMaxJoinedLines && at < text.size(); ++breaks) {
        ReadPhysicalLine(text, at, more);
        whole += ' ';
        const size_t start = whole.size();
        whole += more;
        // Looks at the newly added part alone, which is enough because everything before it is
        // known to end inside quotes; a long value is thus not scanned again for each line.
        if (!EndsInsideQuotes(std::string_view(whole).substr(start), true)) {
            line = std::move(whole);
            pos = at;
            if (joined) *joined += breaks;
            return true;
        }
    }
    // No closing quote in reach: the first line is returned alone, and the lines after it are read
    // again as lines of their own.
    return true;
}

std::string DelimitedTextFromFile(std::string_view bytes, ImportChanges& changes) {
    return DelimitedTextFromFile(std::string(bytes), changes);
}

std::string DelimitedTextFromFile(std::string&& bytes, ImportChanges& changes) {
    platform::ForeignText t = platform::DecodeForeignText(std::move(bytes));
    changes.unmapped += t.unmapped;
    return std::move(t.cp437);
}

std::string ImportChangesNote(const ImportChanges& c) {
    std::vector<std::string> parts;
    if (c.unmapped > 0) parts.push_back(Plural(c.unmapped, "character", "characters") + " became \"?\"");
    if (c.cut > 0) parts.push_back(Plural(c.cut, "value", "values") + " cut to fit");
    if (c.extraItems > 0)
        parts.push_back(Plural(c.extraItems, "line had", "lines had") + " items beyond the last field");
    if (c.joinedLines > 0)
        parts.push_back(Plural(c.joinedLines, "line break", "line breaks") + " inside quotes read as blanks");
    std::string note;
    for (const std::string& part : parts) note += (note.empty() ? "" : ", ") + part;
    return note;
}

// Adds to out without clearing it, so callers can gather many lines in one buffer. The values "Ann
// " and 6" give "Ann","6'" and an empty value gives "".
void AppendExportLine(std::string& out, const std::vector<std::string_view>& values) {
    out += '"';
    for (size_t k = 0; k < values.size(); ++k) {
        if (k > 0) out += "\",\"";
        std::string_view v = values[k];
        // Stored NULs are blanks; a line end inside a value would split the record.
        size_t end = v.size();
        while (end > 0 && AsExported(v[end - 1]) == ' ') --end;
        for (size_t i = 0; i < end; ++i) out += AsExported(v[i]);
    }
    out += "\"\r\n";
}

std::string ExportLine(const std::vector<std::string_view>& values) {
    std::string out;
    AppendExportLine(out, values);
    return out;
}

}  // namespace vora
