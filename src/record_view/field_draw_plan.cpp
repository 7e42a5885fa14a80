#include "record_view/field_draw_plan.h"

#include <algorithm>
#include <array>

#include "platform/console.h"

namespace vora {
namespace {

constexpr long Cells = platform::ScreenRows * platform::ScreenCols;

// The first cell a text drawn at row, col starts in, counted from the
// screen's first cell; text runs on past the end of a row, as PutText draws it.
long CellOf(long row, long col) { return (row - 1) * platform::ScreenCols + (col - 1); }

// The header's place and length, or none when it is not drawn.
std::array<long, 4> HeaderShape(const FieldTable& t) {
    if (t.HasHeaderRecord != 1) return {0, 0, 0, 0};
    return {1, t.Header.Row, t.Header.Column, static_cast<long>(t.Header.Text.size())};
}

bool ShapeHolds(const EntryState::FieldDrawPlan& plan, const FieldTable& t) {
    const auto fields = t.Fields();
    if (plan.Shape.size() != fields.size() * 4 + 4) return false;
    const long* s = plan.Shape.data();
    for (const FieldDef& f : fields) {
        if (s[0] != f.Row || s[1] != f.Column || s[2] != static_cast<long>(f.Name.size()) ||
            s[3] != static_cast<long>(f.Value.size()))
            return false;
        s += 4;
    }
    return std::equal(s, s + 4, HeaderShape(t).begin());
}

// Whether the header and labels can be left standing while the values are
// drawn again (EntryState::FieldDrawPlan::LabelsApart). The label of the
// field entered is drawn again alone, highlighted and then not, whether the
// plan draws it or not: no label may share a cell with another or the header.
bool LabelsStandApart(const EntryState::FieldDrawPlan& plan, const FieldTable& t) {
    const long aboveRow23 = CellOf(23, 1), row25 = CellOf(25, 1);
    std::array<bool, Cells> value{}, label{};
    if (const std::array<long, 4> header = HeaderShape(t); header[0]) {
        const long at = CellOf(header[1], header[2]);
        if (header[1] < 1 || at < 0 || at + header[3] > aboveRow23) return false;
        std::fill(label.begin() + at, label.begin() + at + header[3], true);
    }
    const auto fields = t.Fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& f = fields[i];
        const long valueAt = CellOf(f.Row, f.Column), name = static_cast<long>(f.Name.size());
        if (valueAt - name < 0 || valueAt > aboveRow23) return false;
        for (long c = valueAt - name; c < valueAt; ++c) {
            // A label the plan draws is drawn after the values before it.
            if (label[static_cast<size_t>(c)] || ((plan.Draws[i] & DrawLabel) && value[static_cast<size_t>(c)]))
                return false;
            label[static_cast<size_t>(c)] = true;
        }
        const long from = std::max(valueAt, 0L), to = std::min(valueAt + static_cast<long>(f.Value.size()), Cells);
        if (to > row25) return false;
        for (long c = from; c < to; ++c) value[static_cast<size_t>(c)] = true;
    }
    return true;
}

}  // namespace

const EntryState::FieldDrawPlan& PlanFieldDraws(EntryState::FieldDrawPlan& plan, const FieldTable& t) {
    if (ShapeHolds(plan, t)) return plan;
    const auto fields = t.Fields();
    plan.Shape.clear();
    for (const FieldDef& f : fields)
        plan.Shape.insert(plan.Shape.end(),
                          {f.Row, f.Column, static_cast<long>(f.Name.size()), static_cast<long>(f.Value.size())});
    const std::array<long, 4> header = HeaderShape(t);
    plan.Shape.insert(plan.Shape.end(), header.begin(), header.end());
    ++plan.Made;
    plan.Draws.assign(fields.size(), 0);
    // From the last draw back: a draw shows if any of its cells on the
    // screen is not yet covered by a draw after it.
    std::array<bool, Cells> covered{};
    auto shows = [&covered](long start, long length) {
        const long from = std::max(start, 0L), to = std::min(start + length, Cells);
        bool any = false;
        for (long c = from; c < to; ++c) {
            any = any || !covered[static_cast<size_t>(c)];
            covered[static_cast<size_t>(c)] = true;
        }
        return any;
    };
    for (size_t i = fields.size(); i-- > 0;) {
        const FieldDef& f = fields[i];
        const long name = static_cast<long>(f.Name.size());
        const long valueAt = CellOf(f.Row, f.Column);
        if (shows(valueAt, static_cast<long>(f.Value.size()))) plan.Draws[i] |= DrawValue;
        if (shows(valueAt - name, name)) plan.Draws[i] |= DrawLabel;
    }
    plan.LabelsApart = LabelsStandApart(plan, t);
    return plan;
}

}  // namespace vora
