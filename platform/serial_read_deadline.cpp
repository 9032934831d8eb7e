#include "platform/serial_read_deadline.h"

#include <algorithm>

namespace platform::detail {

SerialReadDeadline::SerialReadDeadline(const SerialReadTimeouts& timeouts, std::size_t maxLen,
                                       std::uint64_t startMs)
    : intervalMs_(timeouts.intervalMs), totalMs_(std::uint64_t(timeouts.totalConstantMs) +
                                                 std::uint64_t(timeouts.totalPerByteMs) * maxLen),
      startMs_(startMs), waits_(timeouts.totalConstantMs != 0 || timeouts.totalPerByteMs != 0 ||
                                timeouts.intervalMs != 0) {}

std::optional<int> SerialReadDeadline::nextWaitMs(std::uint64_t nowMs, std::size_t got) const {
    int timeoutMs = -1;
    if (totalMs_ > 0) {
        const std::uint64_t elapsed = nowMs - startMs_;
        if (elapsed >= totalMs_)
            return std::nullopt;
        timeoutMs = static_cast<int>(std::min<std::uint64_t>(totalMs_ - elapsed, 1u << 30));
    }
    if (got > 0 && intervalMs_ > 0)
        timeoutMs = timeoutMs < 0 ? static_cast<int>(intervalMs_)
                                  : std::min(timeoutMs, static_cast<int>(intervalMs_));
    return timeoutMs;
}

} // namespace platform::detail
