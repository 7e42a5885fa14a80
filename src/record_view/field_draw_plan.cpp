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

bool ShapeHolds(const EntryState::FieldDrawPlan& plan, const FieldTable& t) {
    const auto fields = t.Fields();
    if (plan.Shape.size() != fields.size() * 4) return false;
    const long* s = plan.Shape.data();
    for (const FieldDef& f : fields) {
        if (s[0] != f.Row || s[1] != f.Column || s[2] != static_cast<long>(f.Name.size()) ||
            s[3] != static_cast<long>(f.Value.size()))
            return false;
        s += 4;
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
    return plan;
}

}  // namespace vora
