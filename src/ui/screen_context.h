// The screen context: everything the toolkit works on and nothing more. The
// console and the clock, the colours it draws in, the cells and the window
// stack and key input.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/console.h"
#include "ui/keys.h"
#include "ui/screen/screen.h"

namespace vora {

// The settings the toolkit reads: the display type and the attributes worked
// out from the palette. The program's Settings are made of this and the
// other layers' parts, so the toolkit reads them where the program keeps them.
struct ScreenSettings {
    int DisplayType = 4;  // 0 monochrome, 4 colour

    uint8_t TextAttr = 0x1E;       // screen text: Palette 1 on 2
    uint8_t HighlightAttr = 0x4F;  // highlights: Palette 4 on 5
    uint8_t DataAttr = 0x70;       // data values: Palette 6 on 7
};

struct ScreenContext {
    ScreenContext(platform::Console& console, const platform::Clock& clock, const ScreenSettings& settings)
        : Console(&console), Clock(clock), Settings(settings) {}

    platform::Console* Console;
    const platform::Clock& Clock;
    const ScreenSettings& Settings;
    ScreenState Screen;
    KeyState Keys;
};

}  // namespace vora
