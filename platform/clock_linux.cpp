/*
 * Reads the monotonic clock, which setting the wall time does not move, and sleeps out the full
 * time asked for.
 */
#include "platform/clock.h"

#include <time.h>

namespace platform {

Tick tickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                    static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    // Keeps the low 32 bits: 4294967301 ms becomes 5.
    return static_cast<Tick>(ms);
}

void sleepMs(unsigned ms) {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // When a signal interrupts it, nanosleep writes the time left back into ts, so the loop sleeps
    // only the remainder.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

namespace {
class SystemClock final : public Clock {
public:
    Tick now() const override { return tickCount(); }
};
} // namespace

Clock& systemClock() {
    static SystemClock clock;
    return clock;
}

} // namespace platform
