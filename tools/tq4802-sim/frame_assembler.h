#pragma once
// Cuts the byte stream of the line into request frames: a frame ends at a silence of 3.5
// character times (at least a few milliseconds, since a pseudo-terminal delivers at no rate at
// all). Pure: bytes go in with the time they came, frames come out when their gap has passed.

#include "tools/tq4802-sim/modbus_crc.h"

#include <cstdint>
#include <optional>

namespace tq4802sim {

// The silence that ends a frame on a line whose characters take charTimeUs.
std::uint32_t frameGapMs(std::uint32_t charTimeUs);

class FrameAssembler {
public:
    // Longer runs without a pause are noise: the rest is dropped until the next gap.
    static constexpr std::size_t kMaxFrame = 256;

    void setGapMs(std::uint32_t gapMs) { gapMs_ = gapMs; }
    void feed(const Bytes& bytes, std::uint32_t nowMs);
    // The frame whose gap has passed at nowMs, if any.
    std::optional<Bytes> take(std::uint32_t nowMs);
    // Milliseconds until take() will have a frame, or -1 when nothing is pending.
    int msUntilDue(std::uint32_t nowMs) const;

private:
    Bytes pending_;
    std::uint32_t lastMs_ = 0;
    std::uint32_t gapMs_ = 4;
};

} // namespace tq4802sim
