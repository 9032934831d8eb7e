#pragma once
// The local time of day as a clock (milliseconds since local midnight), for time stamps that a
// test can drive with a ManualClock.

#include "platform/clock.h"

namespace platform {

inline constexpr Tick kMsPerDay = 86'400'000u;

// Milliseconds since the last local midnight, 0 to kMsPerDay - 1.
Clock& timeOfDayClock();

// The milliseconds from an earlier time of day to a later one, across midnight.
inline Tick msBetweenTimesOfDay(Tick earlier, Tick later) {
    return (later + kMsPerDay - earlier % kMsPerDay) % kMsPerDay;
}

} // namespace platform
