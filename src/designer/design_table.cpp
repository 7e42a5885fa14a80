#include "designer/design_table.h"

#include <algorithm>
#include <numeric>

#include "designer/design_files.h"
#include "program/program.h"
#include "ui/edit_field.h"

namespace vora {
namespace {

template <typename Column>
void InsertAt(Column& column, int k, int count) {
    std::move_backward(column.begin() + k, column.begin() + count + 1, column.begin() + count + 2);
    column[static_cast<size_t>(k)] = {};
}

template <typename Column>
void EraseAt(Column& column, int k, int count) {
    std::move(column.begin() + k + 1, column.begin() + count + 1, column.begin() + k);
    column[static_cast<size_t>(count)] = {};
}

template <typename Column>
void Permute(Column& column, const std::vector<int>& order) {
    Column copy = column;
    for (size_t i = 1; i < order.size(); ++i) column[i] = std::move(copy[static_cast<size_t>(order[i])]);
}

template <typename Fn>
void ForEachColumn(Program& p, Fn fn) {
    FieldTable& t = p.fields;
    fn(t.name);
    fn(t.width);
    fn(t.row);
    fn(t.column);
    fn(t.prompt);
    fn(t.value);
    fn(t.calculation);
    fn(t.calcOff);
    fn(p.designer.SourceIndex);
}

std::string StripLeading(std::string s, char mark) {
    s.erase(0, s.find_first_not_of(mark) == std::string::npos ? s.size() : s.find_first_not_of(mark));
    return s;
}

}  // namespace

void InsertField(Program& p, int k) {
    const int n = p.fields.FieldCount;
    ForEachColumn(p, [&](auto& column) { InsertAt(column, k, n); });
    ++p.fields.FieldCount;
}

void DeleteField(Program& p, int k) {
    const int n = p.fields.FieldCount;
    ForEachColumn(p, [&](auto& column) { EraseAt(column, k, n); });
    --p.fields.FieldCount;
}

void SortByPosition(Program& p) {
    const FieldTable& t = p.fields;
    std::vector<int> order(static_cast<size_t>(t.FieldCount) + 1);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin() + 1, order.end(), [&](int a, int b) {
        return t.row[a] != t.row[b] ? t.row[a] < t.row[b] : t.column[a] < t.column[b];
    });
    ForEachColumn(p, [&](auto& column) { Permute(column, order); });
}

int LabelLength(const Program& p, int k) { return static_cast<int>(LabelOf(p.fields.name[k]).size()); }

void RenameReferences(Program& p, std::string_view oldName, std::string_view newName) {
    const std::string target = "[" + StripLeading(StripLeading(ToCapitals(std::string(oldName)), '@'), '#') + "]";
    const std::string replacement = "[" + std::string(newName) + "]";
    FieldTable& t = p.fields;
    for (int i = 0; i <= t.FieldCount; ++i) {
        std::string upper = ToCapitals(t.calculation[i]);
        size_t at = upper.find(target);
        if (at == std::string::npos) continue;
        for (; at != std::string::npos; at = upper.find(target, at + replacement.size()))
            upper.replace(at, target.size(), replacement);
        t.calculation[i] = upper;
    }
}

}  // namespace vora
