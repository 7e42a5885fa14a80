// The one loop of every modal widget. A widget draws itself in Start, which
// may end it before any key is read (a menu with nothing to choose); then,
// until it answers a key with an outcome, it shows its state (Show), a key is
// read and the widget answers it (OnKey). A widget that asks for it has the
// mouse's sideways threshold raised while it waits. `route` is how its keys
// are read.
#pragma once

#include <optional>

#include "ui/keys.h"
#include "ui/mouse_threshold.h"

namespace vora {

template <typename Widget>
typename Widget::Outcome RunModal(ScreenContext& p, Widget& widget, KeyRoute route = KeyRoute::ThroughMacros) {
    if (std::optional<typename Widget::Outcome> outcome = widget.Start(p)) return *outcome;
    std::optional<RaisedMouseThreshold> threshold;
    if constexpr (requires { Widget::MouseThreshold; }) threshold.emplace(p, Widget::MouseThreshold);
    for (;;) {
        widget.Show(p);
        if (std::optional<typename Widget::Outcome> outcome = widget.OnKey(p, GetKey(p, route))) return *outcome;
    }
}

}  // namespace vora
