#include "calc/eval_expr.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "calc/number_text.h"

namespace vora {
namespace {

constexpr std::string_view OperatorChars = "Ee^*/\\Mm+-=<>";
constexpr size_t npos = std::string::npos;

bool IsOperatorChar(char c) { return OperatorChars.find(c) != std::string_view::npos; }

// A "+" or "-" standing first, or straight after another operator (blanks
// between allowed), is the sign of the number that follows.
bool IsSign(const std::string& t, size_t i) {
    if (t[i] != '+' && t[i] != '-') return false;
    while (i > 0 && t[i - 1] == ' ') --i;
    return i == 0 || IsOperatorChar(t[i - 1]);
}

// Operator priorities, highest first.
enum Level { Exponent, Power, Product, IntQuotient, Remainder, Sum, Compare, Levels };

bool AtLevel(const std::string& t, size_t i, int level) {
    switch (t[i]) {
        case 'E': case 'e': return level == Exponent;
        case '^': return level == Power;
        case '*': case '/': return level == Product;
        case '\\': return level == IntQuotient;
        case 'M': case 'm': return level == Remainder;
        case '+': case '-': return level == Sum && !IsSign(t, i);
        case '<': case '=': case '>': return level == Compare;
        default: return false;
    }
}

// Finds the operator to evaluate next. For each priority it remembers how
// far the text is known to hold none of it (or that it holds none at all),
// and a rewrite rechecks only the rewritten stretch, so one evaluation scans
// the text a bounded number of times however many operators it has.
class OperatorFinder {
public:
    explicit OperatorFinder(const std::string& text) : T_(text) {
        for (int level = 0; level < Levels; ++level) Clear_[level] = First(level);
    }
    size_t Next() {
        for (int level = 0; level < Levels; ++level) {
            if (None_[level]) continue;
            size_t& i = Clear_[level];
            while (i < T_.size() && !AtLevel(T_, i, level)) ++i;
            if (i < T_.size()) return i;
            None_[level] = true;
        }
        return npos;
    }
    // [start, end) of the text is new; what follows it is as it was, moved.
    void Rewritten(size_t start, size_t end) {
        // The sign rule looks back to the previous non-blank character, so
        // the first one after the new text is checked again too.
        size_t check = end;
        while (check < T_.size() && T_[check] == ' ') ++check;
        check = std::min(check + 1, T_.size());
        for (int level = 0; level < Levels; ++level) {
            const size_t from = std::max(start, First(level));
            if (!None_[level]) {
                Clear_[level] = std::min(Clear_[level], from);
                continue;
            }
            for (size_t i = from; i < check; ++i) {
                if (AtLevel(T_, i, level)) {
                    Clear_[level] = i;
                    None_[level] = false;
                    break;
                }
            }
        }
    }

private:
    // "E" is looked for from the first character, the others from the second.
    static size_t First(int level) { return level == Exponent ? 0 : 1; }
    const std::string& T_;
    size_t Clear_[Levels];
    bool None_[Levels] = {};
};

// The left operand begins after the last operator character before the
// operator (searched from the second character), or with that character
// when it is a sign.
size_t LeftStart(const std::string& t, size_t op) {
    for (size_t j = op; j > 1;) {
        --j;
        if (IsOperatorChar(t[j])) return IsSign(t, j) ? j : j + 1;
    }
    return 0;
}

// The right operand ends before the next operator character; its first
// character (a sign, perhaps) is never taken as one.
size_t RightEnd(const std::string& t, size_t op) {
    size_t i = op + 1;
    while (i < t.size() && t[i] == ' ') ++i;
    if (i < t.size()) ++i;
    while (i < t.size() && !IsOperatorChar(t[i])) ++i;
    return i;
}

// Skips the signs from `i` on, blanks between them allowed, and gives the
// position after them; `negative` says what they come to.
size_t SkipSigns(std::string_view t, size_t i, bool& negative) {
    for (;; ++i) {
        while (i < t.size() && t[i] == ' ') ++i;
        if (i >= t.size() || (t[i] != '+' && t[i] != '-')) return i;
        negative = negative != (t[i] == '-');
    }
}

long double Signed(bool negative, long double v) { return negative && v != 0 ? -v : v; }

// An operand: its signs, then the number it begins with. A blank may stand
// between a sign and its number, as a group's result leaves it ("-(2+3)"
// becomes "- 5"), and two signs meet where a blank field stood before a
// negative one.
long double ReadOperand(std::string_view text) {
    bool negative = false;
    const size_t i = SkipSigns(text, 0, negative);
    return Signed(negative, ReadLeadingNumber(text.substr(i)));
}

bool IsPlainNumber(std::string_view s) {
    const size_t digits = std::count_if(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    const size_t points = std::count(s.begin(), s.end(), '.');
    return digits > 0 && points <= 1 && digits + points == s.size();
}

// A text with no operator left that still begins with one has lost an
// operand, a blank field say ("*2", "+0"), or keeps a sign apart from its
// number ("- 5"): what is unreadable reads as 0, so it becomes the number it
// stands for. Other text (a name, "+44 20 7946") stays as it is.
void SettleLeftoverOperator(std::string& t) {
    const size_t first = t.find_first_not_of(' ');
    if (first == npos) return;
    if (t[first] != '+' && t[first] != '-') {
        if (std::string_view("*/^\\<=>").find(t[first]) != std::string_view::npos) t = NumberToText(0);
        return;
    }
    bool negative = false;
    const std::string_view rest = TrimBlanks(std::string_view(t).substr(SkipSigns(t, first, negative)));
    if (rest.empty() || IsPlainNumber(rest)) t = NumberToText(Signed(negative, ReadLeadingNumber(rest)));
}

long double Apply(char op, const std::string& left, const std::string& right) {
    if (op == 'E' || op == 'e') return ReadLeadingNumber(left + "E" + right);
    const long double a = ReadOperand(left);
    const long double b = ReadOperand(right);
    switch (op) {
        case '^':
            if (a < 0 && b != std::trunc(b))
                throw CalcError("Calculation error: negative number raised to a fractional power");
            return std::pow(a, b);
        case '*': return a * b;
        case '/': return b == 0 ? 0 : a / b;
        case '\\': {
            // Whole operands (halves to even), the quotient cut toward zero;
            // the remainder is taken off first so the quotient is exact.
            const long double x = std::nearbyint(a), y = std::nearbyint(b);
            return y == 0 ? 0 : (x - std::fmod(x, y)) / y;
        }
        case 'M': case 'm': return b == 0 ? 0 : std::fmod(a, b);
        case '+': return a + b;
        case '-': return a - b;
        case '<': return a < b ? 1 : 0;
        case '>': return a > b ? 1 : 0;
        default: return a == b ? 1 : 0;  // '='
    }
}

void Assign(CalcState& calc, const std::string& name, const std::string& value) {
    std::string text(value.substr(std::min(value.find_first_not_of(' '), value.size())));
    std::erase(text, ',');
    for (CalcVariable& v : calc.Variables) {
        if (v.Name == name) {
            v.Value = text;
            return;
        }
    }
    if (static_cast<int>(calc.Variables.size()) < MaxCalcVariables) calc.Variables.push_back({name, text});
}

struct FlatResult {
    std::string Text;
    bool Finished = false;  // "=" with nothing before it ends the whole evaluation
};

// An expression without parentheses, rewritten one operator at a time.
FlatResult EvalFlat(CalcState& calc, std::string t) {
    OperatorFinder finder(t);
    for (size_t op = finder.Next(); op != npos;) {
        const size_t start = LeftStart(t, op);
        const size_t end = RightEnd(t, op);
        const std::string left(TrimBlanks(std::string_view(t).substr(start, op - start)));
        const std::string right(TrimBlanks(std::string_view(t).substr(op + 1, end - op - 1)));
        std::string result;
        if (t[op] == '=' && left.empty()) return {right, true};
        if (t[op] == '=' && left.back() == '!') {
            // An assignment computes nothing: the text gets the last result.
            Assign(calc, left, right);
            result = NumberToText(calc.LastResult);
        } else {
            const long double value = Apply(t[op], left, right);
            if (!std::isfinite(value)) throw CalcError("Calculation error: result out of range");
            calc.LastResult = value;
            result = NumberToText(value);
        }
        t.replace(start, end - start, result);
        finder.Rewritten(start, start + result.size());
        op = finder.Next();
        // An operator inside the new text (the "E" of an exponent form)
        // ends the rewriting: the text stands as it is.
        if (op != npos && op >= start && op < start + result.size()) return {t};
    }
    SettleLeftoverOperator(t);
    return {t};
}

}  // namespace

std::string EvalExpr(CalcState& calc, std::string& expression) {
    std::string t = std::move(expression);
    expression.clear();
    // Innermost groups first: the first ")" and the last "(" before it. A ")"
    // without a "(" closes a group that starts at the beginning of the text.
    for (size_t close = t.find(')'); close != npos; close = t.find(')', close)) {
        const size_t open = close == 0 ? npos : t.rfind('(', close - 1);
        const size_t begin = open == npos ? 0 : open + 1;
        FlatResult group = EvalFlat(calc, t.substr(begin, close - begin));
        if (group.Finished) return group.Text;
        const size_t from = open == npos ? 0 : open;
        t.replace(from, close + 1 - from, group.Text);
        close = from;
    }
    // A "(" never closed is closed at the end of the text.
    for (size_t open = t.rfind('('); open != npos; open = t.rfind('(')) {
        FlatResult group = EvalFlat(calc, t.substr(open + 1));
        if (group.Finished) return group.Text;
        t.replace(open, npos, group.Text);
    }
    return EvalFlat(calc, std::move(t)).Text;
}

}  // namespace vora
