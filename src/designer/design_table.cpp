/*
 * Inserts, deletes, sorts and renames fields while keeping the field table and the designer's
 * SourceIndex in step. The structural changes go through ForEachColumn, which applies one
 * operation to both columns, so a field and its source number move together. Field numbers change
 * with these calls, and a number or reference held from before may then mean another field.
 */
#include "designer/design_table.h"

#include <algorithm>
#include <numeric>

#include "designer/design_files.h"
#include "program/program.h"
#include "ui/edit_field.h"

namespace vora {
namespace {

// Each column is given as the element of a field number.
template <typename At>
void InsertAt(At at, int k, int count) {
    // Runs from the end down, so that no element is overwritten before it has moved. Slot count +
    // 1 must exist.
    for (int i = count; i >= k; --i) at(i + 1) = std::move(at(i));
    at(k) = {};
}

template <typename At>
void EraseAt(At at, int k, int count) {
    for (int i = k; i < count; ++i) at(i) = std::move(at(i + 1));
    at(count) = {};
}

template <typename At>
void Permute(At at, const std::vector<int>& order) {
    // order[i] is the old number of the field that becomes number i. Each old number must occur
    // once, since the elements are moved out and not copied.
    std::vector<std::remove_reference_t<decltype(at(1))>> copy(order.size());
    for (size_t i = 1; i < order.size(); ++i) copy[i] = std::move(at(static_cast<int>(i)));
    for (size_t i = 1; i < order.size(); ++i) at(static_cast<int>(i)) = std::move(copy[static_cast<size_t>(order[i])]);
}

// A new per-field column has to be added here to follow the fields.
template <typename Fn>
void ForEachColumn(Program& p, Fn fn) {
    fn([&](int k) -> FieldDef& { return p.Fields.At(k); });
    fn([&](int k) -> int& { return p.Designer.SourceIndex[static_cast<size_t>(k)]; });
}

std::string StripLeading(std::string s, char mark) {
    // Strips a whole run of the mark, where LabelOf takes off just one; a text of marks alone
    // becomes empty.
    s.erase(0, s.find_first_not_of(mark) == std::string::npos ? s.size() : s.find_first_not_of(mark));
    return s;
}

}  // namespace

void InsertField(Program& p, int k) {
    const int n = p.Fields.FieldCount;
    // The shift uses the old count, so the count is raised afterwards.
    ForEachColumn(p, [&](auto at) { InsertAt(at, k, n); });
    ++p.Fields.FieldCount;
}

void DeleteField(Program& p, int k) {
    const int n = p.Fields.FieldCount;
    ForEachColumn(p, [&](auto at) { EraseAt(at, k, n); });
    --p.Fields.FieldCount;
}

void SortByPosition(Program& p) {
    const FieldTable& t = p.Fields;
    std::vector<int> order(static_cast<size_t>(t.FieldCount) + 1);
    std::iota(order.begin(), order.end(), 0);
    // Only the numbers are sorted here, while the fields they refer to stay put until Permute.
    // Fields at the same place keep their order.
    std::stable_sort(order.begin() + 1, order.end(), [&](int a, int b) {
        const FieldDef& fa = t.At(a);
        const FieldDef& fb = t.At(b);
        return fa.Row != fb.Row ? fa.Row < fb.Row : fa.Column < fb.Column;
    });
    ForEachColumn(p, [&](auto at) { Permute(at, order); });
}

int LabelLength(const Program& p, int k) { return static_cast<int>(LabelOf(p.Fields.At(k).Name).size()); }

void RenameReferences(Program& p, std::string_view oldName, std::string_view newName) {
    // For "#Total" the target is "[TOTAL]", matched against capitals, so references are found in
    // any case.
    const std::string target = "[" + StripLeading(StripLeading(ToCapitals(std::string(oldName)), '@'), '#') + "]";
    const std::string replacement = "[" + std::string(newName) + "]";
    FieldTable& t = p.Fields;
    for (int i = 0; i <= t.FieldCount; ++i) {
        std::string upper = ToCapitals(t.CalcBlock(i));
        size_t at = upper.find(target);
        if (at == std::string::npos) continue;
        // Searching on behind the replacement keeps the loop finite when the new name equals the
        // old one in capitals.
        for (; at != std::string::npos; at = upper.find(target, at + replacement.size()))
            upper.replace(at, target.size(), replacement);
        t.CalcBlock(i) = upper;
    }
}

}  // namespace vora
