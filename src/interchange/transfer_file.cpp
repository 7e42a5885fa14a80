#include "interchange/transfer_file.h"

#include <algorithm>

#include "platform/text_encoding.h"

namespace vora {
namespace {

constexpr char EndOfFile = '\x1A';

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The items of one line (without its line end), in the comma-separated form:
// a quoted item runs to the first later quote that blanks and then a comma or
// the line end follow; an unquoted one to the next comma, quotes dropped.
// Blanks around items are not part of them, and a comma ending the line
// starts no further item.
void SplitLine(std::string_view line, std::vector<std::string>& items) {
    size_t pos = 0;
    for (;;) {
        while (pos < line.size() && IsBlank(line[pos])) ++pos;
        if (pos >= line.size()) return;
        std::string item;
        if (line[pos] == '"') {
            size_t close = pos + 1;
            for (; close < line.size(); ++close) {
                if (line[close] != '"') continue;
                size_t after = close + 1;
                while (after < line.size() && IsBlank(line[after])) ++after;
                if (after >= line.size() || line[after] == ',') break;
            }
            item.assign(line.substr(pos + 1, close - pos - 1));
            pos = close + 1;
            while (pos < line.size() && line[pos] != ',') ++pos;
        } else {
            size_t comma = line.find(',', pos);
            std::string_view raw = Trim(line.substr(pos, comma == std::string_view::npos ? comma : comma - pos));
            for (char c : raw)
                if (c != '"') item += c;
            pos = comma == std::string_view::npos ? line.size() : comma;
        }
        items.push_back(std::move(item));
        if (pos >= line.size()) return;
        ++pos;  // the comma
    }
}

char Capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Capital(a[i]) != Capital(b[i])) return false;
    return true;
}

// One leading "@", then one leading "#": the marks a ScreenFile label may carry.
std::string_view WithoutMarks(std::string_view name) {
    if (!name.empty() && name.front() == '@') name.remove_prefix(1);
    if (!name.empty() && name.front() == '#') name.remove_prefix(1);
    return name;
}

}  // namespace

std::optional<TransferMap> ParseTransferFile(std::string_view bytes, int maxPairs) {
    platform::ForeignText text = platform::DecodeForeignText(bytes);
    std::string_view rest = text.Cp437;
    if (size_t end = rest.find(EndOfFile); end != std::string_view::npos) rest = rest.substr(0, end);

    std::vector<std::string> items;
    while (!rest.empty()) {
        size_t eol = rest.find_first_of("\r\n");
        SplitLine(rest.substr(0, eol), items);
        rest = eol == std::string_view::npos ? std::string_view{} : rest.substr(eol + 1);
    }
    if (items.empty() || items.front().empty()) return std::nullopt;

    TransferMap map;
    map.Target = items.front();
    map.Unmapped = text.Unmapped;
    const size_t pairItems = items.size() - 1;
    const size_t pairs = (pairItems + 1) / 2;
    const size_t kept = std::min(pairs, static_cast<size_t>(std::max(maxPairs, 0)));
    for (size_t k = 0; k < kept; ++k) {
        const size_t i = 1 + 2 * k;
        map.Pairs.push_back({items[i], i + 1 < items.size() ? items[i + 1] : std::string{}});
    }
    map.IgnoredPairs = static_cast<int>(pairs - kept);
    return map;
}

bool SameFieldName(std::string_view fieldName, std::string_view givenName) {
    const std::string_view field = Trim(fieldName);
    const std::string_view given = Trim(givenName);
    if (given.empty()) return false;
    return EqualIgnoringCase(field, given) || EqualIgnoringCase(field, Trim(WithoutMarks(given)));
}

}  // namespace vora
