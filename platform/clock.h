#pragma once
// Time as the tools see it: a 32-bit millisecond tick count that wraps, sleeping, and a clock
// interface so that logic which measures time can be driven by a test.

#include <atomic>
#include <cstdint>

namespace platform {

using Tick = std::uint32_t;

// Milliseconds since an arbitrary start, wrapping at 2^32. Differences of two ticks taken
// modulo 2^32 (plain unsigned subtraction) stay right across the wrap.
Tick tickCount();

void sleepMs(unsigned ms);

class Clock {
public:
    virtual ~Clock() = default;
    virtual Tick now() const = 0;
};

// The clock of the machine (tickCount).
Clock& systemClock();

// A clock that moves only when told; safe to read from any thread.
class ManualClock : public Clock {
public:
    explicit ManualClock(Tick start = 0) : now_(start) {}
    Tick now() const override { return now_.load(); }
    void set(Tick t) { now_.store(t); }
    void advance(Tick ms) { now_.fetch_add(ms); }

private:
    std::atomic<Tick> now_;
};

} // namespace platform
