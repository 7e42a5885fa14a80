/*
 * Turns a read form and one record into finished text. The constructor does the work that is the
 * same for every record: it keys the names, lays out where each field lies in a stored record and
 * cuts the text into pieces. UseRecord then keeps a view of the record or splits it into the field
 * values, and Fill reads from whichever was chosen. A fill works out the variables in order,
 * storing the results in the form itself, then bounds the length of the output and copies the
 * pieces into one buffer.
 */
#include "forms/form_merge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "calc/eval_expr.h"
#include "calc/number_text.h"
#include "datafile/record_file.h"
#include "dates/dates.h"
#include "forms/form_read.h"
#include "program/program.h"
#include "ui/edit_field.h"

namespace vora {
namespace {

// With the colon it marks an expression whose result is a date; without it, it is the name that
// stands between brackets.
constexpr std::string_view DateMark = "$DATE:";
constexpr std::string_view TodayName = "$DATE";

// Copies `value` to `to` with each stored NUL made a blank (NULs are blanks
// on paper too), eight bytes a step: in each word a byte that is zero, and
// only such a byte, gets its 0x80 bit in `zero`, which shifted down is the
// blank's bit. The last word overlaps the one before it.
void CopyValue(char* to, std::string_view value) {
    constexpr uint64_t Low7 = 0x7F7F7F7F7F7F7F7FULL;
    auto word = [&](size_t at) {
        uint64_t w;
        std::memcpy(&w, value.data() + at, sizeof w);
        // Each sum is at most 0x7F + 0x7F = 0xFE, so nothing carries into the next byte. 0x00
        // gives 0x7F, whose clear top bit turns into 0x80; 0x41 gives 0xC0 and 0x80 keeps its top
        // bit through the OR, so neither is marked.
        const uint64_t zero = ~(((w & Low7) + Low7) | w) & ~Low7;
        w |= zero >> 2;
        std::memcpy(to + at, &w, sizeof w);
    };
    const size_t n = value.size();
    // Below eight bytes n - 8 would wrap round, so these go one at a time.
    if (n < 8) {
        for (size_t i = 0; i < n; ++i) to[i] = value[i] == '\0' ? ' ' : value[i];
        return;
    }
    // For 20 bytes the loop does 0 and 8 and the last word starts at 12. Bytes 12 to 15 are
    // written twice with the same result, as both are made from the source.
    for (size_t at = 0; at + 8 < n; at += 8) word(at);
    word(n - 8);
}

// The block has a line ending in DATE: the field holds a date.
bool HoldsDate(const std::string& block) {
    size_t from = 0;
    while (from < block.size()) {
        // The block's lines are divided by NULs; the last one may lack its NUL.
        size_t end = block.find('\0', from);
        if (end == std::string::npos) end = block.size();
        std::string_view line = TrimBlanks(std::string_view(block).substr(from, end - from));
        if (line.size() >= 4 && ToCapitals(std::string(line.substr(line.size() - 4))) == "DATE") return true;
        from = end + 1;
    }
    return false;
}

// A calculation's result as a whole day number, 0 for none. The test is written !(n > 0) so that a
// NaN gives 0 too, and a huge number is held at the largest int32_t because converting it would be
// undefined.
int32_t DayNumberOf(const std::string& result) {
    const long double n = std::nearbyint(ReadLeadingNumber(result));
    if (!(n > 0)) return 0;
    return n > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(n);
}

// The clock's date is written year first and read back with that same picture, so the date format
// in the settings is not used here.
int32_t TodayNumber(Program& p) {
    const platform::DateTime now = p.Clock.Now();
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", now.Year, now.Month, now.Day);
    return DateToDayNumber(text, "YYYY/MM/DD", now.Year);
}

// The search goes on at the cut itself, where the following text now stands, so marks that adjoin
// are both removed.
void EraseAll(std::string& s, std::string_view what) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
}

// One pass over `text` into `out`: each "[inner]" is handed to
// replace(inner, width of the placeholder, where the text goes on, skip),
// which appends what stands for it, or returns false to keep it as written;
// setting `skip` takes that many characters after it as well. What was
// appended is never looked at again.
template <typename Replace>
void Substitute(std::string_view text, std::string& out, Replace replace) {
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('[', i);
        if (open == std::string_view::npos) {
            out.append(text.substr(i));
            return;
        }
        out.append(text.substr(i, open - i));
        const size_t close = text.find_first_of("[]", open + 1);
        // The innermost pair counts: in "[A[B]" the "[A" is copied as text and the scan goes on at
        // the second bracket. An opening that is not closed takes the rest of the text with it.
        if (close == std::string_view::npos || text[close] == '[') {
            const size_t end = close == std::string_view::npos ? text.size() : close;
            out.append(text.substr(open, end - open));
            i = end;
            continue;
        }
        i = close + 1;
        size_t skip = 0;
        if (!replace(text.substr(open + 1, close - open - 1), close - open + 1, i, skip))
            out.append(text.substr(open, close - open + 1));
        i += skip;
    }
}

}  // namespace

FormMerger::FormMerger(Program& p, FormText& form) : P_(p), Form_(form) {
    const FieldTable& t = p.Fields;
    for (const FieldDef& f : t.Fields()) {
        FieldNames_.push_back(ToCapitals(f.Name));
        DateField_.push_back(HoldsDate(f.Calculation));
    }
    // Keyed only once FieldNames_ is complete: the map's keys are views of those strings, and a
    // growing vector would move them. emplace keeps an entry that is already there, so the first
    // of two equal names wins.
    for (size_t k = 0; k < FieldNames_.size(); ++k) Fields_.emplace(FieldNames_[k], static_cast<int>(k) + 1);
    for (const FieldDef& f : t.Fields()) {
        // Fields lie end to end: widths 10, 5 and 8 start at 0, 10 and 15 and make Reach_ 23. A
        // negative width counts as 0.
        const size_t width = static_cast<size_t>(std::max(f.Width, 0));
        Slices_.push_back({Reach_, width});
        Reach_ += width;
    }
    for (size_t k = 0; k < Form_.Variables.size(); ++k) {
        // The key is a view of the name in the form's own list, so that list must not grow or be
        // replaced while the merger is in use; the values may change.
        Variables_.emplace(Form_.Variables[k].Name, static_cast<int>(k));
        DateVariable_.push_back(Form_.Variables[k].Expression.find(DateMark) != std::string::npos);
    }
    // Needs the lookups above, since each placeholder is settled here once for all records.
    CutText();
    for (const Piece& piece : Pieces_) {
        using Kind = decltype(Piece::Kind);
        if (piece.Kind == Kind::Today) ++TodayPieces_;
        else if (piece.Kind == Kind::Field || piece.Kind == Kind::FieldTrimmed)
            RecordMost_ += std::max(piece.Length, Slices_[static_cast<size_t>(piece.Index) - 1].Width);
        else RecordMost_ += piece.Length;
    }
}

void FormMerger::CutText() {
    const std::string& text = Form_.Text;
    auto addText = [&](size_t from, size_t length) {
        if (length == 0) return;
        // Text that carries on from the last run lengthens it, so brackets that name nothing melt
        // into the text around them.
        if (!Pieces_.empty() && Pieces_.back().Kind == Piece::Kind::Text &&
            Pieces_.back().From + Pieces_.back().Length == from) {
            Pieces_.back().Length += length;
        } else {
            Pieces_.push_back({Piece::Kind::Text, 0, from, length});
        }
    };
    // What a placeholder stands for: variables before fields of the same name.
    auto placeholder = [&](std::string_view name, size_t from, size_t width) {
        using Kind = decltype(Piece::Kind);
        // The "!" comes off before the lookup. "[!$DATE]" does not give today's date: without a
        // variable or field of that name it stays as text.
        const bool trimmed = !name.empty() && name.front() == '!';
        if (trimmed) name.remove_prefix(1);
        if (const int k = Variable(name); k >= 0) {
            Pieces_.push_back({trimmed ? Kind::VariableTrimmed : Kind::Variable, k, from, width});
        } else if (!trimmed && name == TodayName) {
            Pieces_.push_back({Kind::Today, 0, from, width});
        } else if (const int f = Field(name)) {
            // In "[NAME]    X" the placeholder ends at 6 and the X stands at 10, so 4 blanks
            // follow. Blanks that run to the end of the text count as well.
            const size_t after = std::min(text.find_first_not_of(' ', from + width), text.size()) - (from + width);
            Pieces_.push_back({trimmed ? Kind::FieldTrimmed : Kind::Field, f, from, width, after});
        } else {
            addText(from, width);  // names nothing: stays as written
        }
    };
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('[', i);
        if (open == std::string::npos) break;
        addText(i, open - i);
        const size_t close = text.find_first_of("[]", open + 1);
        if (close == std::string::npos || text[close] == '[') {
            const size_t end = close == std::string::npos ? text.size() : close;
            addText(open, end - open);
            i = end;
            continue;
        }
        placeholder(std::string_view(text).substr(open + 1, close - open - 1), open, close - open + 1);
        i = close + 1;
    }
    if (i < text.size()) addText(i, text.size() - i);
}

// Names match exactly, so they must come in capitals, as the form reader leaves them. 0 means no
// such field, which lets callers test the result directly.
int FormMerger::Field(std::string_view name) const {
    const auto it = Fields_.find(name);
    return it == Fields_.end() ? 0 : it->second;
}

// Variables count from 0, so none is -1.
int FormMerger::Variable(std::string_view name) const {
    const auto it = Variables_.find(name);
    return it == Variables_.end() ? -1 : it->second;
}

// A CalcError is caught here so that a failed expression costs its own value and the fill goes on.
std::string FormMerger::Evaluate(std::string expression) {
    try {
        return EvalExpr(P_.Calc, expression);
    } catch (const CalcError& e) {
        Error_ = e.what();
        return "";
    }
}

void FormMerger::WorkOutVariables() {
    std::vector<FormVariable>& vars = Form_.Variables;
    const FieldTable& t = P_.Fields;
    for (size_t k = 0; k < vars.size(); ++k) {
        // Worked on as a copy: the form's expression must keep its mark and placeholders for the
        // next record.
        std::string expression = vars[k].Expression;
        // The mark is the expression's own: a value holding it stays as it is.
        if (DateVariable_[k]) EraseAll(expression, DateMark);
        std::string filled;
        Substitute(expression, filled, [&](std::string_view name, size_t, size_t, size_t&) {
            if (const int f = Field(name)) {
                std::string_view v = t.At(f).Value;
                // A blank date goes in as its blanks, not as a day number.
                if (DateField_[static_cast<size_t>(f) - 1] && !TrimBlanks(v).empty()) {
                    filled += std::to_string(DateToDayNumber(P_, v));
                } else {
                    // "$1,250.00" goes in as "1250.00", which the calculation can read as one
                    // number.
                    for (char c : v)
                        if (c != '$' && c != ',') filled += c == '\0' ? ' ' : c;
                }
                return true;
            }
            if (name == TodayName) {
                filled += std::to_string(Today());
                return true;
            }
            const int m = Variable(name);
            // A variable may use those before it. Its own name or a later one stays in brackets,
            // since that value would be missing or left from the record before.
            if (m < 0 || static_cast<size_t>(m) >= k) return false;
            std::string_view v = vars[static_cast<size_t>(m)].Value;
            // For a value of blanks alone the search gives npos, and the min makes the view empty
            // instead of running past its end.
            v.remove_prefix(std::min(v.find_first_not_of(' '), v.size()));
            if (DateVariable_[static_cast<size_t>(m)] && !v.empty()) filled += std::to_string(DateToDayNumber(P_, v));
            else filled += v;
            return true;
        });
        std::string value = Evaluate(std::move(filled));
        if (DateVariable_[k])
            value = FormatDateForWidth(P_, DayNumberOf(value), static_cast<int>(P_.Settings.DateForm.size()));
        // Stored at once, because the next variables in this pass read it.
        vars[k].Value = std::move(value);
    }
}

// The clock is read at most once a fill, so a fill that runs over midnight shows one date
// throughout; the next fill reads it anew.
int32_t FormMerger::Today() {
    if (!HaveToday_) Today_ = TodayNumber(P_);
    HaveToday_ = true;
    return Today_;
}

void FormMerger::UseRecord(std::string_view record) {
    // A record shorter than Reach_ is split even without variables, as a slice taken straight from
    // it could run past its end.
    FromRecord_ = Form_.Variables.empty() && record.size() >= Reach_;
    if (FromRecord_) {
        Record_ = record;
        return;
    }
    Split_.assign(record);
    SplitRecord(P_, Split_);
}

void FormMerger::Fill(std::string& out) {
    const FieldTable& fields = P_.Fields;
    // This is also the way before any UseRecord: the field values are taken as they stand.
    if (!FromRecord_) return FillWith(out, [&](int f) -> std::string_view { return fields.At(f).Value; });
    FillWith(out, [&](int f) {
        const Slice& s = Slices_[static_cast<size_t>(f) - 1];
        return std::string_view(Record_.data() + s.Start, s.Width);  // the record holds every field whole
    });
}

// Goes over the pieces twice, to bound the length and then to write. The writing checks no bounds,
// so a kind of piece must be counted at no less than it can write, and valueOf must give the same
// value both times.
template <typename ValueOf>
void FormMerger::FillWith(std::string& out, ValueOf valueOf) {
    using Kind = decltype(Piece::Kind);
    Error_.clear();
    HaveToday_ = false;
    // Comes before the counting, which needs the new values' sizes, and after the reset of today's
    // date, which the expressions may ask for.
    WorkOutVariables();
    std::string today;
    const std::vector<FormVariable>& vars = Form_.Variables;
    const std::string& text = Form_.Text;
    // The most the pieces can take first, so that they are written in place.
    size_t most = 0;
    if (FromRecord_) {
        // Every value as wide as its field.
        most = RecordMost_;
        if (TodayPieces_ > 0) {
            today = FormatDayNumber(P_, Today());
            most += TodayPieces_ * today.size();
        }
    } else {
        for (const Piece& piece : Pieces_) {
            switch (piece.Kind) {
                case Kind::Text:
                case Kind::Variable: most += piece.Length; break;
                case Kind::VariableTrimmed: most += vars[static_cast<size_t>(piece.Index)].Value.size(); break;
                case Kind::FieldTrimmed:
                case Kind::Field: most += std::max(piece.Length, valueOf(piece.Index).size()); break;
                case Kind::Today:
                    if (today.empty()) today = FormatDayNumber(P_, Today());
                    most += today.size();
                    break;
            }
        }
    }
    out.resize(most);
    char* const d = out.data();
    size_t o = 0;
    auto put = [&](std::string_view part) {
        std::memcpy(d + o, part.data(), part.size());
        o += part.size();
    };
    auto putValue = [&](std::string_view value) {
        CopyValue(d + o, value);
        o += value.size();
    };
    auto blanks = [&](size_t n) {
        std::memset(d + o, ' ', n);
        o += n;
    };
    size_t skip = 0;  // blanks after a placeholder that its value wrote over
    for (const Piece& piece : Pieces_) {
        switch (piece.Kind) {
            case Kind::Text: {
                const size_t skipped = std::min(skip, piece.Length);
                put(std::string_view(text.data() + piece.From + skipped, piece.Length - skipped));
                break;
            }
            case Kind::VariableTrimmed: putValue(TrimBlanks(vars[static_cast<size_t>(piece.Index)].Value)); break;
            case Kind::FieldTrimmed: putValue(TrimBlanks(valueOf(piece.Index))); break;
            case Kind::Variable: {
                // A variable is cut to its placeholder and does not use the blanks behind it: in
                // "[TOTAL]" "12345678" becomes "1234567", and "42" gets five blanks.
                const std::string_view v =
                    std::string_view(vars[static_cast<size_t>(piece.Index)].Value).substr(0, piece.Length);
                putValue(v);
                blanks(piece.Length - v.size());
                break;
            }
            case Kind::Today: put(today); break;
            case Kind::Field: {
                const std::string_view v = valueOf(piece.Index);
                const size_t width = piece.Length;
                if (v.size() <= width) {
                    putValue(v);
                    blanks(width - v.size());
                    break;
                }
                // Overwrites the blanks after the placeholder where there are enough.
                const size_t need = v.size() - width;
                // A value of 10 in "[NAME]" needs 4 more places. With 4 blanks behind it, it is
                // written whole and the next run starts 4 later, so the columns after it stay put.
                if (piece.BlanksAfter >= need) {
                    putValue(v);
                    skip = need;
                    // Goes round the reset at the end of the loop, so that the next piece sees
                    // `skip`.
                    continue;
                }
                // No room: the trimmed value may be longer or shorter than the placeholder, and
                // what follows on the line moves with it.
                putValue(TrimBlanks(v));
                break;
            }
        }
        skip = 0;
    }
    // `most` was an upper limit; the tail that was not written is cut off.
    out.resize(o);
}

}  // namespace vora
