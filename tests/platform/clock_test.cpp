/*
 * Tick differences must give the elapsed time, even across the 32-bit wrap.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Clock, TickDifferencesSurviveTheWrap) {
    ManualClock clock(0xFFFFFFF0u);
    const Tick start = clock.now();
    clock.advance(0x20);
    EXPECT_EQ(clock.now(), 0x10u);
    // Modulo 2^32, 0x10 - 0xFFFFFFF0 is 0x20, the amount advanced.
    EXPECT_EQ(static_cast<Tick>(clock.now() - start), 0x20u);
}

TEST(Clock, SystemTickMovesForwardAcrossASleep) {
    const Tick a = systemClock().now();
    sleepMs(20);
    EXPECT_GE(static_cast<Tick>(systemClock().now() - a), 15u);
}
