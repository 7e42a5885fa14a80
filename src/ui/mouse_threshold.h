// Raises the mouse's sideways threshold while a menu or list waits, so that
// small sideways movements are ignored; back to 1 however the wait ends.
#pragma once

#include "ui/screen_context.h"

namespace vora {

class RaisedMouseThreshold {
public:
    RaisedMouseThreshold(ScreenContext& p, int threshold) : P_(p) { P_.Keys.MouseXThreshold = threshold; }
    ~RaisedMouseThreshold() { P_.Keys.MouseXThreshold = 1; }
    RaisedMouseThreshold(const RaisedMouseThreshold&) = delete;
    RaisedMouseThreshold& operator=(const RaisedMouseThreshold&) = delete;

private:
    ScreenContext& P_;
};

}  // namespace vora
