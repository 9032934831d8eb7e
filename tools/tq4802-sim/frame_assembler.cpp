/*
 * Collects bytes in pending_ until the line has been silent for gapMs_, then hands them over as
 * one frame.
 */
#include "tools/tq4802-sim/frame_assembler.h"

#include <algorithm>

namespace tq4802sim {

// Rounds up to whole milliseconds: 1042 us per character gives 3647 us, hence 4 ms.
std::uint32_t frameGapMs(std::uint32_t charTimeUs) {
    const std::uint32_t gapUs = charTimeUs * 7 / 2;
    return std::max<std::uint32_t>(3, (gapUs + 999) / 1000);
}

void FrameAssembler::feed(const Bytes& bytes, std::uint32_t nowMs) {
    if (bytes.empty())
        return;
    const std::size_t room = kMaxFrame - std::min(kMaxFrame, pending_.size());
    pending_.insert(pending_.end(), bytes.begin(),
                    bytes.begin() + static_cast<std::ptrdiff_t>(std::min(room, bytes.size())));
    // Dropped bytes also restart the silence.
    lastMs_ = nowMs;
}

std::optional<Bytes> FrameAssembler::take(std::uint32_t nowMs) {
    // Unsigned subtraction stays right when the millisecond counter wraps.
    if (pending_.empty() || nowMs - lastMs_ < gapMs_)
        return std::nullopt;
    Bytes out;
    out.swap(pending_);
    return out;
}

int FrameAssembler::msUntilDue(std::uint32_t nowMs) const {
    if (pending_.empty())
        return -1;
    const std::uint32_t since = nowMs - lastMs_;
    return since >= gapMs_ ? 0 : static_cast<int>(gapMs_ - since);
}

} // namespace tq4802sim
