// A scrolling list of any length in the top window (opened by the caller).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"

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
    End End = End::Cancelled;
    int Item = 0;  // the highlighted item (1-based) for Chosen, Insert and Delete; 0 in an empty list

    bool chosen() const { return End == End::Chosen; }
    bool operator==(const PickResult&) const = default;
};

// Shows `items` from `start` (1 if out of range), the highlight on it, and
// moves with the arrows, PgUp, PgDn, Home and End until Esc, Enter, F10, Ins
// or Del. The list draws in the top window, which must stand as it is while
// the list runs.
class PickListWidget {
public:
    using Outcome = PickResult;
    static constexpr int MouseThreshold = 10;

    PickListWidget(std::vector<std::string> items, int start, uint8_t highlightAttr);
    std::optional<PickResult> Start(ScreenContext& p);
    void Show(ScreenContext& p);
    std::optional<PickResult> OnKey(ScreenContext& p, platform::KeyPair k);

    int selected() const { return Selected_; }

private:
    int Count() const { return static_cast<int>(Items_.size()); }
    int InteriorWidth(ScreenContext& p) const;
    void WriteItem(ScreenContext& p, int item, int r);
    void Draw(ScreenContext& p, int first);
    void Paint(ScreenContext& p, int r, uint8_t attr);
    void Move(ScreenContext& p, uint8_t scanCode);

    std::vector<std::string> Items_;
    int Start_;
    uint8_t HighlightAttr_;
    int Rows_ = 0;     // interior height
    int Page_ = 0;     // the rows the list fills
    bool Fits_ = false;
    int Selected_ = 0;
    int R_ = 1;        // the row the selected item is on
};

// Runs a pick list over `items` and says how it ended.
PickResult PickList(ScreenContext& p, const std::vector<std::string>& items, int start, uint8_t highlightAttr);

}  // namespace vora
