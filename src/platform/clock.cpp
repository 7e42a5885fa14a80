#include "platform/clock.h"

#include <time.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace vora::platform {
namespace {

// Whole seconds need no finer clock than the kernel's tick, which is read
// for a fifth of the cost: a pass through the record cache asks at every
// record whether the cache has expired.
int64_t SteadySeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<int64_t>(now.tv_sec);
}

bool ParseMoment(const std::string& text, time_t& out) {
    int y, mo, d, h, mi, s;
    char tail;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
        return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 ||
        y < 1900)
        return false;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    out = std::mktime(&tm);
    // mktime moves a day past the month's end (or a time in a clock change)
    // into the next valid moment; such a text names no moment.
    return out != static_cast<time_t>(-1) && tm.tm_mday == d && tm.tm_mon == mo - 1 && tm.tm_hour == h &&
           tm.tm_min == mi;
}

}  // namespace

Clock::Clock(bool frozen, const std::string& now, bool* ok) : Frozen_(frozen) {
    StartSteady_ = SteadySeconds();
    Base_ = std::time(nullptr);
    bool good = true;
    if (!now.empty()) {
        time_t t;
        if (ParseMoment(now, t)) {
            Base_ = t;
            Fixed_ = true;
        } else {
            good = false;
        }
    }
    if (ok) *ok = good;
}

time_t Clock::Current() const {
    if (Frozen_) return Base_ + Advanced_;
    if (Fixed_) return Base_ + (SteadySeconds() - StartSteady_) + Advanced_;
    return std::time(nullptr) + Advanced_;
}

DateTime Clock::Now() const {
    time_t t = Current();
    // The local time is worked out once a second: callers ask for it per key
    // and per record, and the time zone lookup costs far more than the call.
    if (!HaveShown_ || t != ShownSecond_) {
        std::tm tm{};
        localtime_r(&t, &tm);
        Shown_ = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
        ShownSecond_ = t;
        HaveShown_ = true;
    }
    return Shown_;
}

long Clock::Timer() const {
    DateTime d = Now();
    return d.Hour * 3600L + d.Minute * 60L + d.Second;
}

int64_t Clock::Seconds() const {
    if (Frozen_) return Advanced_;
    return SteadySeconds() - StartSteady_ + Advanced_;
}

void Clock::Sleep(int ms) const {
    if (Frozen_ || ms <= 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace vora::platform
