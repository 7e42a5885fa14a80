// MatchRecord takes shortcuts for plain text clauses (a one-byte screen, and
// equal and contains tested without building anything); here generated
// queries and records check that it answers as the general clause tests do.
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "search/query.h"
#include "search_fixture.h"

namespace vora::testing {
namespace {

const std::string Date = std::string("DATE\0", 5);

// Two fields at one column run, a number field, a date field, a short one
// and one wide enough for a contains clause to be looked for in pieces.
const std::vector<FieldDef> Layout = {
    {"NAME:", 8, ""}, {"CITY:", 6, ""}, {"AMOUNT:", 6, ""}, {"SINCE:", 10, Date}, {"CODE:", 3, ""}, {"NOTES:", 700, ""},
};

class Generator {
public:
    explicit Generator(unsigned seed) : Random_(seed) {}

    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Random_); }
    bool Chance(int percent) { return Int(1, 100) <= percent; }
    template <class T>
    const T& Pick(const std::vector<T>& v) {
        return v[static_cast<size_t>(Int(0, static_cast<int>(v.size()) - 1))];
    }

    // Letters of both cases, "?" (in a record it takes the clause's own
    // character), digits and signs that numbers and dates are made of, and
    // CP437 bytes above 127, which the upper-casing leaves alone.
    char Byte() {
        static const std::string Alphabet = std::string("aAbBsSzZmM?  0159.-/+e") + "\x81\x9a\xe1\xff\x80\xa4\xa5";
        return Alphabet[static_cast<size_t>(Int(0, static_cast<int>(Alphabet.size()) - 1))];
    }
    std::string Bytes(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += Byte();
        return s;
    }

    std::string DateText() {
        static const std::vector<std::string> Dates = {"01/05/1990", "12/31/1988", "1/5/90", "02/29/1900",
                                                       "03/14/1991", "13/40/1990", "",       "0?/05/1990"};
        return Pick(Dates);
    }
    std::string NumberText() {
        static const std::vector<std::string> Numbers = {"  150", "100", "1e2", "   -5", "abc", "0", "", "9?", " 99.5"};
        return Pick(Numbers);
    }

    // A field value: often one of a few words, so that queries taken from
    // other records find something, with the case changed here and there.
    std::string Value(int field, int width) {
        if (field == 3) return NumberText();
        if (field == 4) return DateText();
        if (field == 6) {  // a word somewhere in the wide field
            std::string v(static_cast<size_t>(width), ' ');
            const std::string word = Word();
            v.replace(static_cast<size_t>(Int(0, width - static_cast<int>(word.size()))), word.size(), word);
            return v;
        }
        return Chance(60) ? Word() : Bytes(Int(0, width));
    }
    std::string Word() {
        static const std::vector<std::string> Words = {"SMITH", "smithers", "Sm?th", "ZEBRA", "zeb", "?",  "AB",
                                                       "A?B",   "\x81\x9a", "MAZE",  "s",     "ss",  "=x", "1e2"};
        std::string w = Pick(Words);
        for (char& c : w)
            if (std::isalpha(static_cast<unsigned char>(c)) && Chance(20)) c = static_cast<char>(c ^ 0x20);
        return w;
    }

    // One field's parameter: alternatives, each with a prefix or two.
    std::string Param(int field, const std::string& sample) {
        std::string param;
        for (int piece = Int(1, 3); piece > 0; --piece) {
            if (!param.empty() || Chance(10)) param += ';';
            if (Chance(25)) param += '!';
            static const std::vector<std::string> Ops = {"", "", "", "\\", ">", "<"};
            param += Pick(Ops);
            static const std::vector<std::string> Kinds = {"", "", "", "#", "~", "|", "=", "?", "??"};
            if (field != 4) param += Pick(Kinds);
            std::string text;
            if (field == 4) text = DateText();
            else if (field == 3 && Chance(50)) text = NumberText();
            else if (Chance(50) && !sample.empty()) {
                const int from = Int(0, static_cast<int>(sample.size()) - 1);
                text = sample.substr(static_cast<size_t>(from), static_cast<size_t>(Int(1, 6)));
            } else {
                text = Chance(50) ? Word() : Bytes(Int(0, 4));
            }
            if (Chance(15)) text.insert(static_cast<size_t>(Int(0, static_cast<int>(text.size()))), "?");
            param += text;
        }
        return param;
    }

private:
    std::mt19937 Random_;
};

TEST_F(QueryTest, ShortcutsAnswerAsTheGeneralClauseTests) {
    SetFields(*P, Layout);
    Generator g(20240817);
    std::vector<std::string> records;
    for (int i = 0; i < 60; ++i) {
        std::vector<std::string> values;
        for (size_t f = 0; f < Layout.size(); ++f) values.push_back(g.Value(static_cast<int>(f) + 1, Layout[f].Width));
        std::string r = Record(*P, values);
        if (g.Chance(5)) r.resize(static_cast<size_t>(g.Int(0, static_cast<int>(r.size()))));  // cut short
        records.push_back(r);
    }

    int screened = 0, passing = 0, matched = 0, missed = 0, wrong = 0;
    for (int q = 0; q < 4000; ++q) {
        std::vector<std::string> params(Layout.size());
        const std::string& sample = g.Pick(records);
        for (int fields = q % 100 == 0 ? 0 : g.Int(1, 3); fields > 0; --fields) {  // now and then no query
            const int f = g.Int(1, static_cast<int>(Layout.size()));
            size_t from = 0;
            for (int i = 1; i < f; ++i) from += static_cast<size_t>(Layout[static_cast<size_t>(i - 1)].Width);
            const std::string value = from < sample.size() ? sample.substr(from, 8) : std::string();
            params[static_cast<size_t>(f - 1)] = g.Param(f, value);
        }
        Query(params);
        screened += P->Search.ScreenColumn >= 0;
        passing += P->Search.EveryRecordPasses;
        for (const std::string& r : records) {
            const bool general = MatchRecordByGeneralTests(*P, r);
            const bool quick = MatchRecord(*P, r);
            (general ? matched : missed)++;
            if (quick != general && ++wrong <= 10) {
                std::string label;
                for (const std::string& p : params) label += "[" + p + "]";
                ADD_FAILURE() << label << " on \"" << r.substr(0, 50) << "\": general " << general;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    // The generated cases reach both answers and the screen.
    EXPECT_GT(matched, 10000);
    EXPECT_GT(missed, 10000);
    EXPECT_GT(screened, 500);
    EXPECT_GT(passing, 40);
}

}  // namespace
}  // namespace vora::testing
