/*
 * Orders record numbers by making one key per record, a number and a capitalised text, then
 * sorting positions over those keys and gathering the records through them.
 */
#include "reports/report_sort.h"

#include <algorithm>
#include <numeric>

#include "calc/number_text.h"
#include "dates/dates.h"
#include "program/program.h"
#include "sort/sort.h"
#include "ui/edit_field.h"

namespace vora {

SortKey MakeSortKey(std::string text) {
    SortKey key;
    key.Text = ToCapitals(std::move(text));
    key.Number = static_cast<double>(NumericValue(key.Text));
    return key;
}

bool SortsBefore(const SortKey& a, const SortKey& b, bool ascending) {
    // The arguments are swapped: `a` stands before `b` when `b` must move behind `a`.
    return MustMoveBehind(b.Number, b.Text, a.Number, a.Text, ascending);
}

void SortRecordsByKeys(Program& p, std::vector<int>& records, std::vector<std::string> texts, bool ascending,
                       bool date) {
    if (records.size() < 2 || texts.size() != records.size()) return;
    // Has to precede the key making, since both parts of a key are taken from the text as it
    // stands then.
    if (date) DateSortKey(p, texts);
    std::vector<SortKey> keys;
    keys.reserve(texts.size());
    for (std::string& t : texts) keys.push_back(MakeSortKey(std::move(t)));
    std::vector<size_t> at(records.size());
    std::iota(at.begin(), at.end(), size_t{0});
    std::stable_sort(at.begin(), at.end(),
                     [&](size_t x, size_t y) { return SortsBefore(keys[x], keys[y], ascending); });
    std::vector<int> sorted;
    sorted.reserve(records.size());
    for (size_t i : at) sorted.push_back(records[i]);
    records = std::move(sorted);
}

}  // namespace vora
