// The time-outs of one read as both serial ports apply them: the total bound (constant plus per
// byte asked for), the silence between bytes once some came, and which of the two is nearer.

#include "platform/serial_read_deadline.h"

#include <gtest/gtest.h>

namespace platform::detail {
namespace {

struct DeadlineCase {
    const char* what;
    SerialReadTimeouts timeouts; // interval, per byte, constant
    std::size_t maxLen;
    std::uint64_t elapsedMs;
    std::size_t got;
    std::optional<int> expected;
};

const DeadlineCase kCases[] = {
    {"no bound at all waits for the first byte without end", {0, 0, 0}, 10, 0, 0, -1},
    {"the interval alone does not bound the wait for the first byte", {50, 0, 0}, 10, 0, 0, -1},
    {"the interval bounds the wait once a byte came", {50, 0, 0}, 10, 400, 3, 50},
    {"the total is the constant plus the time per byte asked for", {0, 10, 100}, 10, 0, 0, 200},
    {"the total shrinks with the time gone", {0, 10, 100}, 10, 150, 0, 50},
    {"the nearer of total and interval", {50, 10, 100}, 10, 170, 2, 30},
    {"the interval when it is the nearer", {50, 10, 100}, 10, 20, 2, 50},
    {"a total used up ends the read", {50, 10, 100}, 10, 200, 2, std::nullopt},
    {"a total past its end ends the read", {0, 0, 5}, 1, 9, 0, std::nullopt},
    {"a huge total still fits an int", {0, 4000000000u, 0}, 1000, 0, 0, 1 << 30},
};

TEST(SerialReadDeadlineTest, NextWaitFollowsTheTimeouts) {
    for (const DeadlineCase& c : kCases) {
        const SerialReadDeadline deadline(c.timeouts, c.maxLen, 1000);
        EXPECT_EQ(deadline.nextWaitMs(1000 + c.elapsedMs, c.got), c.expected) << c.what;
    }
}

TEST(SerialReadDeadlineTest, ReadsWithoutAnyTimeoutDoNotWait) {
    EXPECT_FALSE(SerialReadDeadline({0, 0, 0}, 10, 0).waits());
    EXPECT_TRUE(SerialReadDeadline({1, 0, 0}, 10, 0).waits());
    EXPECT_TRUE(SerialReadDeadline({0, 1, 0}, 10, 0).waits());
    EXPECT_TRUE(SerialReadDeadline({0, 0, 1}, 10, 0).waits());
}

} // namespace
} // namespace platform::detail
