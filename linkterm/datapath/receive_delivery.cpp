#include "linkterm/datapath/receive_delivery.h"

#include "linkterm/datapath/area_text.h"
#include "linkterm/datapath/byte_counter.h"
#include "linkterm/datapath/capture_seam.h"
#include "linkterm/datapath/receive_display.h"
#include "linkterm/shell/controls.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QWidget>

#include <atomic>

namespace linkterm {

namespace {

// One drain works at most this long before it lets the window's other events run; what is left
// is drained by the next pass.
constexpr qint64 kDrainBudgetNs = 6'000'000;
// Pieces taken from the queue at a time, so that the budget is checked often enough.
constexpr qsizetype kDrainPieceBytes = 64 * 1024;

struct ChannelRuntime {
    ReceiveQueue queue{kReceiveQueueBytes};
    std::atomic<bool> hexShown{false};
};

// Never destroyed: a receive thread that outlives the static objects of the program (a program
// that ends without closing its port) still finds its queue.
ChannelRuntime& runtimeOf(const ReceiveChannel& channel) {
    static auto* serial = new ChannelRuntime;
    static auto* net = new ChannelRuntime;
    return channel.areaId == NetReceiveChannel().areaId ? *net : *serial;
}

void drainReceived(const ReceiveChannel& channel);

// Travels with a posted drain. When the application deletes the drain without running it (it
// is ending), nobody will drain again, so the queue stops holding its receive thread.
struct AbandonIfNeverRun {
    const ReceiveChannel* channel;
    mutable bool ran = false;
    explicit AbandonIfNeverRun(const ReceiveChannel& c) : channel(&c) {}
    AbandonIfNeverRun(AbandonIfNeverRun&& other) noexcept
        : channel(std::exchange(other.channel, nullptr)), ran(other.ran) {}
    AbandonIfNeverRun(const AbandonIfNeverRun&) = delete;
    ~AbandonIfNeverRun() {
        if (channel && !ran)
            runtimeOf(*channel).queue.abandon();
    }
};

void postDrain(const ReceiveChannel& channel) {
    QCoreApplication* app = QCoreApplication::instance();
    const bool posted = app && QMetaObject::invokeMethod(
                                   app,
                                   [guard = AbandonIfNeverRun(channel)] {
                                       guard.ran = true;
                                       drainReceived(*guard.channel);
                                   },
                                   Qt::QueuedConnection);
    if (!posted)
        runtimeOf(channel).queue.abandon();
}

void showUnlessStopped(const ReceiveChannel& channel, const QByteArray& piece) {
    if (!IsControlChecked(channel.stopBox))
        ShowReceived(channel, piece.constData(), piece.size());
}

// Shows queued pieces until the queue is empty (true) or the budget is spent (false).
bool drainFor(const ReceiveChannel& channel, qint64 budgetNs) {
    ReceiveQueue& queue = runtimeOf(channel).queue;
    SetAreaShowsHex(channel, IsControlChecked(channel.hexBox));
    QElapsedTimer clock;
    clock.start();
    bool empty = false;
    while (!empty && clock.nsecsElapsed() < budgetNs) {
        const QByteArray piece = queue.take(kDrainPieceBytes);
        if (piece.isEmpty())
            empty = queue.finishDrain();
        else
            showUnlessStopped(channel, piece);
    }
    ShowCounter(channel.receivedCounter());
    return empty;
}

void drainReceived(const ReceiveChannel& channel) {
    if (!drainFor(channel, kDrainBudgetNs))
        postDrain(channel); // still pending: the rest follows after the window's other events
}

} // namespace

const ReceiveChannel& SerialReceiveChannel() {
    static const ReceiveChannel c{1011, 1056, 1147, 1057, SerialRecvCount, SerialCaptureFile};
    return c;
}

const ReceiveChannel& NetReceiveChannel() {
    static const ReceiveChannel c{1018, 1060, 1145, 1061, NetRecvCount, NetCaptureFile};
    return c;
}

ReceiveQueue& ReceiveQueueOf(const ReceiveChannel& channel) {
    return runtimeOf(channel).queue;
}

bool AreaShowsHex(const ReceiveChannel& channel) {
    return runtimeOf(channel).hexShown.load();
}

void SetAreaShowsHex(const ReceiveChannel& channel, bool hex) {
    runtimeOf(channel).hexShown.store(hex);
}

void ShowReceived(const ReceiveChannel& channel, const char* bytes, qsizetype count) {
    auto* area = dynamic_cast<AreaText*>(Control(channel.areaId));
    ZeroMarkList* marks = ZeroMarksOf(channel.areaId);
    if (area && marks)
        ShowReceivedIn(*area, *marks, IsControlChecked(channel.hexBox), bytes, count);
}

void DeliverReceived(const ReceiveChannel& channel, const char* bytes, int count) {
    channel.receivedCounter().add(static_cast<std::uint32_t>(count));
    ReceiveQueue& queue = runtimeOf(channel).queue;
    const bool captured =
        CaptureReceived(bytes, count, channel.captureSlot(), AreaShowsHex(channel));
    if (captured ? queue.requestDrain() : queue.push(bytes, count))
        postDrain(channel);
}

void DrainReceivedNow(const ReceiveChannel& channel) {
    while (!drainFor(channel, INT64_MAX)) {
    }
}

} // namespace linkterm
