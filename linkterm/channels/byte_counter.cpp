#include "linkterm/channels/byte_counter.h"

#include "linkterm/shell/controls.h"
#include "platform/ui_bridge.h"

#include <QString>

#include <memory>
#include <utility>

namespace linkterm {

ByteCounter& SerialRecvCount() {
    static ByteCounter c(1074);
    return c;
}
ByteCounter& SerialSentCount() {
    static ByteCounter c(1077);
    return c;
}
ByteCounter& NetRecvCount() {
    static ByteCounter c(1075);
    return c;
}
ByteCounter& NetSentCount() {
    static ByteCounter c(1076);
    return c;
}

void ShowCounter(const ByteCounter& counter) {
    SetControlText(counter.controlId(), QString::number(counter.value()));
}

namespace {

// Lets a later call post again once this update has run, or has been dropped unrun because the
// window ended.
struct ShowClaim {
    ByteCounter* counter;
    explicit ShowClaim(ByteCounter& c) : counter(&c) {}
    ShowClaim(ShowClaim&& other) noexcept : counter(std::exchange(other.counter, nullptr)) {}
    ShowClaim(const ShowClaim&) = delete;
    ~ShowClaim() {
        if (counter)
            counter->releaseShow();
    }
};

} // namespace

void ShowCounterSoon(ByteCounter& counter) {
    if (!counter.claimShow())
        return;
    platform::postToUiThread([claim = std::make_shared<ShowClaim>(counter)] {
        // Released before the value is read: a chunk counted after this read posts again.
        ByteCounter* c = std::exchange(claim->counter, nullptr);
        c->releaseShow();
        ShowCounter(*c);
    });
}

void AddAndShowSoon(ByteCounter& counter, std::uint32_t count) {
    counter.add(count);
    ShowCounterSoon(counter);
}

void ResetSerialCounters() {
    SerialSentCount().reset();
    SerialRecvCount().reset();
    ShowCounter(SerialSentCount());
    ShowCounter(SerialRecvCount());
}

void ResetNetCounters() {
    NetSentCount().reset();
    NetRecvCount().reset();
    ShowCounter(NetSentCount());
    ShowCounter(NetRecvCount());
}

} // namespace linkterm
