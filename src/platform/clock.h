// The program's clock: local date and time, and the BIOS timer (seconds
// since midnight). VORA_NOW fixes the starting moment; in the headless
// console the clock moves only when told to.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace vora::platform {

struct DateTime {
    int year = 1980, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
};

class Clock {
public:
    // `frozen`: time passes only through Advance (headless console).
    // `now`: a VORA_NOW text (YYYY-MM-DDTHH:MM:SS) or empty for the system clock.
    // Returns false in `ok` when `now` is not a valid moment.
    Clock(bool frozen, const std::string& now, bool* ok = nullptr);
    Clock() : Clock(false, "") {}

    DateTime Now() const;
    // Whole seconds since midnight, like the BIOS timer.
    long Timer() const;
    // Seconds on a steady count that never goes backwards (for expiries).
    int64_t Seconds() const;
    void Advance(int seconds) { advanced_ += seconds; }
    // Waits about `ms` milliseconds of real time (nothing when frozen).
    void Sleep(int ms) const;
    bool frozen() const { return frozen_; }

private:
    time_t Current() const;
    bool frozen_;
    bool fixed_ = false;
    time_t base_ = 0;        // the fixed or frozen starting moment
    int64_t startSteady_ = 0;
    int64_t advanced_ = 0;
    mutable bool haveShown_ = false;
    mutable time_t shownSecond_ = 0;  // the moment `shown_` was worked out for
    mutable DateTime shown_;
};

}  // namespace vora::platform
