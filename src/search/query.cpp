#include "search/query.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "calc/number_text.h"
#include "dates/dates.h"
#include "program/program.h"

namespace vora {

namespace {

constexpr uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

// Each byte as a clause that is not exact compares it: upper-cased.
constexpr std::array<uint8_t, 256> UpperBytes = [] {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) t[static_cast<size_t>(b)] = Upper(static_cast<uint8_t>(b));
    return t;
}();
constexpr std::array<uint8_t, 256> SameBytes = [] {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) t[static_cast<size_t>(b)] = static_cast<uint8_t>(b);
    return t;
}();

void UpperInPlace(std::string& s) {
    for (char& c : s) c = static_cast<char>(Upper(static_cast<uint8_t>(c)));
}

std::string FitToWidth(std::string s, int width) {
    s.resize(static_cast<size_t>(std::max(width, 0)), ' ');
    return s;
}


bool IsEqualityKind(int kind) {
    return kind == clause::Equal || kind == clause::Numeric || kind == clause::Contains || kind == clause::DateEqual;
}

// The clause being read from its prefixes, and what the field gives it.
struct FieldContext {
    int Width;
    int RecordLength;
};

// Reads the operator prefixes at the front of the clause text (see the
// syntax: "\" ">" "<" "#" "@" "~" "|" "?" "="), setting kind, start and length.
void ReadPrefixes(Program& p, SearchClause& c, const FieldContext& f) {
    std::string& t = c.Text;
    for (;;) {
        c.Length = static_cast<int>(t.size());
        if (t.empty()) return;
        switch (t[0]) {
            case '\\': c.Kind = clause::Differ, t.erase(0, 1); continue;
            case '>': c.Kind = clause::Greater, t.erase(0, 1); continue;
            case '<': c.Kind = clause::Less, t.erase(0, 1); continue;
            case '#':
                t = FitToWidth(t.substr(1), f.Width);
                c.Kind += clause::Numeric;
                c.Length = f.Width;
                return;
            case '@':
                c.Day = DateToDayNumber(p, FitToWidth(t.substr(1), f.Width));
                t = std::to_string(c.Day);
                c.Kind = c.Kind == clause::Equal ? clause::DateEqual : c.Kind + clause::Date;
                c.Length = f.Width;
                return;
            case '~':
                t.erase(0, 1);
                c.Kind = clause::Contains;
                c.Length = f.Width;
                return;
            case '|':
                t.erase(0, 1);
                c.Kind = clause::Contains;
                c.Length = f.RecordLength - c.Start + 1;
                return;
            case '?':
                while (!t.empty() && t[0] == '?') t.erase(0, 1), ++c.Start;
                c.Length = static_cast<int>(t.size());
                return;
            case '=': {
                size_t last = t.find_last_not_of(' ');
                if (last == 0) {
                    t.assign(static_cast<size_t>(std::max(f.Width, 0)), ' ');
                    c.Length = f.Width;
                } else {
                    t.erase(0, 1);
                    c.Length = static_cast<int>(t.size());
                }
                return;
            }
            default: return;
        }
    }
}

void AddClause(SearchState& s, SearchClause c) {
    if (s.ClauseCount < static_cast<int>(s.Clauses.size()))
        s.Clauses[static_cast<size_t>(s.ClauseCount)] = std::move(c);
    else
        s.Clauses.push_back(std::move(c));  // never needed: the bound covers every clause
    ++s.ClauseCount;
}

// Cuts the parameter of one field into clauses.
void CutParameter(Program& p, std::string text, int start, const FieldContext& f, bool dateField) {
    SearchState& s = p.Search;
    for (;;) {
        if (!text.empty() && text[0] == ';') text.erase(0, 1);
        if (text.empty()) return;
        size_t semi = text.find(';');
        std::string piece = text.substr(0, semi);
        text.erase(0, semi == std::string::npos ? text.size() : semi);
        if (piece.empty()) continue;

        SearchClause c;
        c.Start = start;
        if (piece[0] == '!') {
            piece.erase(0, 1);
            c.Exact = true;
        } else {
            UpperInPlace(piece);
        }
        if (dateField) {
            bool op = !piece.empty() && (piece[0] == '\\' || piece[0] == '>' || piece[0] == '<');
            piece.insert(op ? 1 : 0, 1, '@');
        }
        c.Text = std::move(piece);
        ReadPrefixes(p, c, f);

        // Each "?" inside the text splits off a clause that starts past it.
        for (;;) {
            size_t q = c.Text.find('?');
            if (q == std::string::npos) break;
            SearchClause rest;
            rest.Text = c.Text.substr(q);
            rest.Start = c.Start + static_cast<int>(q);
            rest.Exact = c.Exact;
            rest.Kind = c.Kind;
            c.Text.resize(q);
            c.Length = static_cast<int>(q);
            AddClause(s, std::move(c));
            ReadPrefixes(p, rest, f);
            c = std::move(rest);
        }
        AddClause(s, std::move(c));
    }
}

// The exchange sort by start column (clauses with equal start may change places).
void SortByStart(SearchState& s) {
    for (int i = 0; i < s.ClauseCount; ++i)
        for (int j = i; j < s.ClauseCount; ++j)
            if (s.Clauses[static_cast<size_t>(j)].Start < s.Clauses[static_cast<size_t>(i)].Start)
                std::swap(s.Clauses[static_cast<size_t>(i)], s.Clauses[static_cast<size_t>(j)]);
}

// A record passes a run of clauses at one column that are all plain text
// equalities only when one of them passes (each failure is answered by the
// next, and a pass skips the rest), and each of those passes only when its
// first byte compares equal: a "?" there, or the byte itself upper-cased
// unless exact. The first such run gives the screen.
void SetScreen(SearchState& s) {
    s.ScreenColumn = -1;
    s.ScreenBytes.fill(false);
    // An equality of no length compares nothing and passes (the list of an empty query).
    s.EveryRecordPasses = std::all_of(s.Clauses.begin(), s.Clauses.begin() + s.ClauseCount, [](const SearchClause& c) {
        return c.Kind == clause::Equal && c.Length == 0 && c.Text.empty();
    });
    for (int k = 0; k < s.ClauseCount;) {
        const int start = s.Clauses[static_cast<size_t>(k)].Start;
        int end = k;
        bool plain = true;
        for (; end < s.ClauseCount && s.Clauses[static_cast<size_t>(end)].Start == start; ++end) {
            const SearchClause& c = s.Clauses[static_cast<size_t>(end)];
            plain = plain && c.Kind == clause::Equal && !c.Text.empty() && c.Length == static_cast<int>(c.Text.size());
        }
        if (plain && start >= 1) {
            for (int i = k; i < end; ++i) {
                const SearchClause& c = s.Clauses[static_cast<size_t>(i)];
                const uint8_t* read = c.Exact ? SameBytes.data() : UpperBytes.data();
                for (size_t b = 0; b < 256; ++b)
                    if (b == '?' || read[b] == static_cast<uint8_t>(c.Text[0])) s.ScreenBytes[b] = true;
            }
            s.ScreenColumn = start - 1;
            return;
        }
        k = end;
    }
}

}  // namespace

void SizeQuery(Program& p) {
    const size_t n = static_cast<size_t>(std::max(p.Fields.FieldCount, 0)) + 1;
    p.Search.QueryParams.resize(n);
    p.Search.ReplaceParams.resize(n);
}

void BuildClauseList(Program& p) {
    SizeQuery(p);
    SearchState& s = p.Search;
    const FieldTable& t = p.Fields;

    size_t bound = 2;
    for (int f = 1; f <= t.FieldCount; ++f) {
        const std::string& q = s.QueryParams[static_cast<size_t>(f)];
        if (!q.empty()) bound += static_cast<size_t>(std::count(q.begin(), q.end(), ';') +
                                                     std::count(q.begin(), q.end(), '?')) + 1;
    }
    s.Clauses.assign(bound, SearchClause{});
    s.ClauseCount = 0;
    s.QueryDescription.clear();

    int start = 1;
    for (int f = 1; f <= t.FieldCount; ++f) {
        const size_t i = static_cast<size_t>(f);
        const std::string& q = s.QueryParams[i];
        const bool known = f <= t.FieldCapacity;
        const int width = known ? t.At(f).Width : 0;
        if (!q.empty()) {
            s.QueryDescription += (known ? t.At(f).Name : std::string()) + "= " + q + " ";
            bool date = known && IsDateBlock(t.At(f).Calculation);
            CutParameter(p, q, start, FieldContext{width, t.RecordLength}, date);
        }
        start += width;
    }
    if (s.ClauseCount == 0) AddClause(s, SearchClause{});  // start 1, length 0: every record passes
    for (int k = 0; k < s.ClauseCount; ++k) {
        SearchClause& c = s.Clauses[static_cast<size_t>(k)];
        c.Number = ReadLeadingNumber(c.Text);
    }
    SortByStart(s);
    SetScreen(s);
    s.ClausesBuilt = true;
}

namespace {

// Whether `text` holds `what`, upper-cased first unless exact (`what` is
// upper-cased already then). The search jumps from one place where the first
// character occurs to the next, never restarting at every byte; the slice is
// upper-cased a piece at a time into a buffer on the stack.
bool Contains(std::string_view text, std::string_view what, bool exact) {
    if (what.empty()) return true;
    if (exact) return text.find(what) != std::string_view::npos;
    constexpr size_t Piece = 512;
    if (what.size() > Piece / 2) {  // rare: a clause longer than half a piece
        std::string upper(text);
        UpperInPlace(upper);
        return upper.find(what) != std::string::npos;
    }
    char buffer[Piece];
    for (size_t from = 0; from + what.size() <= text.size();) {
        const size_t n = std::min(Piece, text.size() - from);
        for (size_t i = 0; i < n; ++i) buffer[i] = static_cast<char>(Upper(static_cast<uint8_t>(text[from + i])));
        if (std::string_view(buffer, n).find(what) != std::string_view::npos) return true;
        if (from + n == text.size()) break;
        from += n - (what.size() - 1);  // the next piece overlaps by what a match could share
    }
    return false;
}

// The test of one clause against the record slice at its start and length.
// Kept out of line: the record test calls it for the rarer clauses only.
[[gnu::noinline]] bool TestClause(Program& p, const SearchClause& c, std::string_view record) {
    const size_t from = static_cast<size_t>(std::max(c.Start, 1) - 1);
    std::string_view v = from < record.size() ? record.substr(from, static_cast<size_t>(std::max(c.Length, 0)))
                                              : std::string_view();
    const std::string& ct = c.Text;

    if (c.Kind > clause::Date) {
        int32_t day = DateToDayNumber(p, v);
        switch (c.Kind) {
            case clause::Date + clause::Greater: return day > c.Day;
            case clause::Date + clause::Less: return day < c.Day;
            case clause::Date + clause::Differ: return day != c.Day;
            case clause::DateEqual: return day == c.Day;
            default: return false;
        }
    }

    // The slice as compared: upper-cased unless exact, and a "?" stored in
    // the record takes the clause character at the same position.
    auto at = [&](size_t i) -> uint8_t {
        uint8_t ch = static_cast<uint8_t>(v[i]);
        if (!c.Exact) ch = Upper(ch);
        if (ch == '?' && i < ct.size()) ch = static_cast<uint8_t>(ct[i]);
        return ch;
    };
    auto compare = [&]() {  // v against the clause text, as strings
        const size_t n = std::min(v.size(), ct.size());
        for (size_t i = 0; i < n; ++i) {
            uint8_t a = at(i), b = static_cast<uint8_t>(ct[i]);
            if (a != b) return a < b ? -1 : 1;
        }
        return v.size() == ct.size() ? 0 : (v.size() < ct.size() ? -1 : 1);
    };
    auto number = [&]() -> long double {
        const size_t n = std::min(v.size(), ct.size());
        if (v.substr(0, n).find('?') == std::string_view::npos) return ReadLeadingNumber(v);
        std::string mapped(v);  // rare: a "?" stored in a number
        for (size_t i = 0; i < n; ++i) mapped[i] = static_cast<char>(at(i));
        return ReadLeadingNumber(mapped);
    };

    switch (c.Kind) {
        case clause::Equal: return compare() == 0;
        case clause::Greater: return number() > c.Number || compare() > 0;
        case clause::Less: return number() < c.Number || compare() < 0;
        case clause::Differ: return number() != c.Number || compare() != 0;
        case clause::Numeric: return number() == c.Number;
        case clause::Numeric + clause::Greater: return number() > c.Number;
        case clause::Numeric + clause::Less: return number() < c.Number;
        case clause::Numeric + clause::Differ: return number() != c.Number;
        case clause::Contains: {
            if (ct.size() > v.size()) return ct.empty();
            // A "?" stored within the first clause-length characters takes the
            // clause character at its own position (see `at`): then every
            // start is tried. Otherwise the slice compares as it stands.
            if (v.substr(0, ct.size()).find('?') == std::string_view::npos) return Contains(v, ct, c.Exact);
            for (size_t i = 0; i + ct.size() <= v.size(); ++i) {
                size_t j = 0;
                while (j < ct.size() && at(i + j) == static_cast<uint8_t>(ct[j])) ++j;
                if (j == ct.size()) return true;
            }
            return false;
        }
        default: return false;
    }
}

// A text clause of the same length as its slice: every byte equal once
// upper-cased (unless exact), a "?" stored in the record taking the
// clause's own character. Most records differ at the first byte.
bool EqualText(const uint8_t* v, const uint8_t* ct, size_t n, const uint8_t* read) {
    for (size_t i = 0; i < n; ++i)
        if (read[v[i]] != ct[i] && v[i] != '?') return false;
    return true;
}

// Whether `v` upper-cased holds `ct`, when no "?" lies within its first
// clause-length bytes (a "?" past them is itself). The places where the
// first character turns up in either case are found by memchr, and only
// there is the rest compared.
constexpr size_t ShortSlice = 48;  // below this a call to memchr costs more than a look at each byte
bool HoldsUpperText(std::string_view v, std::string_view ct) {
    const size_t m = ct.size();
    const char first = ct[0];
    // No byte upper-cases to a small letter.
    if (UpperBytes[static_cast<uint8_t>(first)] != static_cast<uint8_t>(first)) return false;
    const char lower = first >= 'A' && first <= 'Z' ? static_cast<char>(first + 32) : first;
    const char* end = v.data() + (v.size() - m + 1);  // past the last place a match can start
    // Whether the rest of `ct` follows a first character found at `at`.
    auto restAt = [&ct, m](const char* at) {
        size_t j = 1;
        while (j < m && UpperBytes[static_cast<uint8_t>(at[j])] == static_cast<uint8_t>(ct[j])) ++j;
        return j == m;
    };
    if (v.size() < ShortSlice) {
        for (const char* at = v.data(); at < end; ++at)
            if (UpperBytes[static_cast<uint8_t>(*at)] == static_cast<uint8_t>(first) && restAt(at)) return true;
        return false;
    }
    auto next = [end](const char* from, char c) {
        const void* at = std::memchr(from, c, static_cast<size_t>(end - from));
        return at ? static_cast<const char*>(at) : end;
    };
    const char* upperAt = next(v.data(), first);
    const char* lowerAt = lower == first ? end : next(v.data(), lower);
    for (;;) {
        const char* at = std::min(upperAt, lowerAt);
        if (at == end) return false;
        if (restAt(at)) return true;
        if (at == upperAt) upperAt = next(at + 1, first);
        else lowerAt = next(at + 1, lower);
    }
}

// TestClause, with the text clauses that most queries are made of, equal
// and contains, tested here without building anything per record.
bool TestClauseQuickly(Program& p, const SearchClause& c, std::string_view record) {
    if (c.Kind != clause::Equal && c.Kind != clause::Contains) return TestClause(p, c, record);
    const size_t from = static_cast<size_t>(std::max(c.Start, 1) - 1);
    if (from >= record.size()) return TestClause(p, c, record);
    const size_t length = std::min(static_cast<size_t>(std::max(c.Length, 0)), record.size() - from);
    const std::string& ct = c.Text;
    const auto* v = reinterpret_cast<const uint8_t*>(record.data() + from);
    const uint8_t* read = c.Exact ? SameBytes.data() : UpperBytes.data();
    if (c.Kind == clause::Equal)
        return length == ct.size() && EqualText(v, reinterpret_cast<const uint8_t*>(ct.data()), length, read);
    if (ct.empty() || ct.size() > length) return TestClause(p, c, record);
    if (std::memchr(v, '?', ct.size())) return TestClause(p, c, record);
    const std::string_view slice(record.data() + from, length);
    if (c.Exact) return slice.find(ct) != std::string_view::npos;
    return HoldsUpperText(slice, ct);
}

template <bool Quickly>
[[gnu::noinline]] bool MatchClauses(Program& p, std::string_view record) {
    const SearchState& s = p.Search;
    if (!s.ClausesBuilt) BuildClauseList(p);
    const int n = s.ClauseCount;
    bool match = false;
    int k = 0;
    while (k < n) {
        const SearchClause& c = s.Clauses[static_cast<size_t>(k)];
        match = Quickly ? TestClauseQuickly(p, c, record) : TestClause(p, c, record);
        ++k;
        if (IsEqualityKind(c.Kind)) {
            if (!match) {
                // A failed equality is answered by an alternative at the same column.
                if (k < n && s.Clauses[static_cast<size_t>(k)].Start == c.Start) continue;
                return false;
            }
            while (k < n && s.Clauses[static_cast<size_t>(k)].Start == c.Start &&
                   s.Clauses[static_cast<size_t>(k)].Kind == c.Kind)
                ++k;
        } else if (!match) {
            return false;
        }
    }
    return match;
}

}  // namespace

bool MatchRecord(Program& p, std::string_view record) {
    const SearchState& s = p.Search;
    if (s.ClausesBuilt && s.ScreenColumn >= 0) {
        // Most records of a query fail at one byte.
        const size_t at = static_cast<size_t>(s.ScreenColumn);
        if (at >= record.size() || !s.ScreenBytes[static_cast<uint8_t>(record[at])]) return false;
    } else if (s.ClausesBuilt && s.EveryRecordPasses) {
        return true;
    }
    return MatchClauses<true>(p, record);
}

bool MatchRecordByGeneralTests(Program& p, std::string_view record) { return MatchClauses<false>(p, record); }

}  // namespace vora
