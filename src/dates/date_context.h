// The date context: the date format and the clock the date rules read.
#pragma once

#include <string>

#include "platform/clock.h"

namespace vora {

// The settings the date rules read; a part of the program's Settings.
struct DateSettings {
    std::string DateForm = "MM/DD/YYYY";
};

struct DateContext {
    DateContext(const platform::Clock& clock, const DateSettings& settings) : Clock(clock), Settings(settings) {}

    const platform::Clock& Clock;
    const DateSettings& Settings;
};

}  // namespace vora
