// A scrolling list of any length in the top window (opened by the caller).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vora {

struct ScreenContext;

// How a pick ended, and on which item.
struct PickResult {
    enum class End {
        Cancelled,  // Esc, or Enter on an empty list
        Chosen,     // Enter
        Add,        // F10
        Insert,     // Ins
        Delete,     // Del
    };
    End end = End::Cancelled;
    int item = 0;  // the highlighted item (1-based) for Chosen, Insert and Delete; 0 in an empty list

    bool chosen() const { return end == End::Chosen; }
    bool operator==(const PickResult&) const = default;
};

// Shows `items` from `start` (1 if out of range) and lets the user move with
// the arrows, PgUp, PgDn, Home and End until Esc, Enter, F10, Ins or Del.
PickResult PickList(ScreenContext& p, const std::vector<std::string>& items, int start, uint8_t highlightAttr);

}  // namespace vora
