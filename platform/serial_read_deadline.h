#pragma once
// The time-outs of one serial read as the local and the network port both apply them: the
// total for the read (a constant plus a time per byte asked for) and the longest silence
// between bytes once some have come. Tells whether the read waits at all and how long its next
// wait for more bytes may take.

#include "platform/serial_port.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform::detail {

class SerialReadDeadline {
public:
    SerialReadDeadline(const SerialReadTimeouts& timeouts, std::size_t maxLen,
                       std::uint64_t startMs);

    // All time-outs zero: the read returns at once with what is waiting.
    bool waits() const { return waits_; }
    // The next wait after `got` bytes at `nowMs`: its bound in milliseconds, -1 for none, or
    // nothing when the read's total time is used up.
    std::optional<int> nextWaitMs(std::uint64_t nowMs, std::size_t got) const;

private:
    std::uint32_t intervalMs_;
    std::uint64_t totalMs_;
    std::uint64_t startMs_;
    bool waits_;
};

} // namespace platform::detail
