#pragma once
// The four byte counters of the window: unsigned 32-bit, wrapping from 4294967295 to 0, added
// to by worker threads and reset by the user-interface thread.

#include <atomic>
#include <cstdint>

namespace linkterm {

class ByteCounter {
public:
    explicit ByteCounter(int controlId) : controlId_(controlId) {}
    // Adds count and returns the new total.
    std::uint32_t add(std::uint32_t count) { return value_.fetch_add(count) + count; }
    std::uint32_t value() const { return value_.load(); }
    void reset() { value_.store(0); }
    int controlId() const { return controlId_; }
    // ShowCounterSoon's note that an update of the control is on its way: true for the caller
    // that set it, false when it was set already.
    bool claimShow() { return !showPending_.exchange(true); }
    void releaseShow() { showPending_.store(false); }

private:
    std::atomic<std::uint32_t> value_{0};
    std::atomic<bool> showPending_{false};
    const int controlId_;
};

ByteCounter& SerialRecvCount(); // shown in 1074
ByteCounter& SerialSentCount(); // 1077
ByteCounter& NetRecvCount();    // 1075
ByteCounter& NetSentCount();    // 1076

// Writes the counter's value into its control (from any thread, through the bridge).
void ShowCounter(const ByteCounter& counter);
// Shows the counter on the user-interface thread without waiting for it, for a worker that
// moves data in many chunks: while one update is on its way, further calls add none, and the
// update shows the value at the time it runs, so the last total is always shown.
void ShowCounterSoon(ByteCounter& counter);
// Adds and shows soon.
void AddAndShowSoon(ByteCounter& counter, std::uint32_t count);

// Both counters of the channel become 0 and both controls show 0 ("清除" 1071 and 1070).
void ResetSerialCounters();
void ResetNetCounters();

} // namespace linkterm
