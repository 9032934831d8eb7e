/*
 * Derives the time of day from the system's real-time clock, converted to local time at each call.
 */
#include "platform/time_of_day.h"

#include <algorithm>

#include <time.h>

namespace platform {

namespace {
class TimeOfDayClock final : public Clock {
public:
    Tick now() const override {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        tm local{};
        localtime_r(&ts.tv_sec, &local);
        // A leap second is held at 59 to stay below kMsPerDay: 23:59:60.5 gives 86,399,500.
        const auto seconds = static_cast<Tick>(local.tm_hour * 3600 + local.tm_min * 60 +
                                               std::min(local.tm_sec, 59));
        return seconds * 1000u + static_cast<Tick>(ts.tv_nsec / 1'000'000);
    }
};
} // namespace

Clock& timeOfDayClock() {
    static TimeOfDayClock clock;
    return clock;
}

} // namespace platform
