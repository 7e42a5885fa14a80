// The program's clock: local date and time, and the BIOS timer (seconds
// since midnight). VORA_NOW fixes the starting moment; in the headless
// console the clock moves only when told to.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace vora::platform {

struct DateTime {
    int Year = 1980, Month = 1, Day = 1;
    int Hour = 0, Minute = 0, Second = 0;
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
    void Advance(int seconds) { Advanced_ += seconds; }
    // Waits about `ms` milliseconds of real time (nothing when frozen).
    void Sleep(int ms) const;
    bool frozen() const { return Frozen_; }

private:
    time_t Current() const;
    bool Frozen_;
    bool Fixed_ = false;
    time_t Base_ = 0;        // the fixed or frozen starting moment
    int64_t StartSteady_ = 0;
    int64_t Advanced_ = 0;
    mutable bool HaveShown_ = false;
    mutable time_t ShownSecond_ = 0;  // the moment `shown_` was worked out for
    mutable DateTime Shown_;
};

}  // namespace vora::platform
