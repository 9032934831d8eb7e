#include "linkterm/channels/receive_delivery.h"

#include "linkterm/channels/byte_counter.h"
#include "linkterm/datapath/area_text.h"
#include "linkterm/datapath/area_trim.h"
#include "linkterm/datapath/capture_seam.h"
#include "linkterm/datapath/receive_display.h"
#include "linkterm/datapath/timed_display.h"
#include "linkterm/shell/controls.h"
#include "platform/queued_call.h"
#include "platform/time_of_day.h"
#include "platform/ui_bridge.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <atomic>

namespace linkterm {

namespace {

// One drain works at most this long before it lets the window's other events run; what is left
// is drained by the next pass.
constexpr qint64 kDrainBudgetNs = 6'000'000;
// Pieces taken from the queue at a time, so that the budget is checked often enough.
constexpr qsizetype kDrainPieceBytes = 16 * 1024;

struct ChannelRuntime {
    ReceiveQueue queue{kReceiveQueueBytes};
    std::atomic<bool> hexShown{false};
    std::atomic<bool> showsWhileCapturing{false};
    FrameSplitter splitter; // user-interface thread
};

std::atomic<platform::Clock*>& clockSlot() {
    static std::atomic<platform::Clock*> slot{&platform::timeOfDayClock()};
    return slot;
}
std::atomic<bool> showsStamps{false};
std::atomic<bool> splitsFrames{false};
std::atomic<int> frameGapSetting{0};

// Never destroyed: a receive thread that outlives the static objects of the program (a program
// that ends without closing its port) still finds its queue.
ChannelRuntime& runtimeOf(const ReceiveChannel& channel) {
    static auto* serial = new ChannelRuntime;
    static auto* net = new ChannelRuntime;
    return channel.areaId == NetReceiveChannel().areaId ? *net : *serial;
}

enum class DrainEnd { Finished, Emptied, OutOfTime };
DrainEnd drainFor(const ReceiveChannel& channel, qint64 budgetNs, bool finish);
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
    const bool posted = app && platform::PostQueuedCall(app, [guard = AbandonIfNeverRun(channel)] {
                            guard.ran = true;
                            drainReceived(*guard.channel);
                        });
    if (!posted)
        runtimeOf(channel).queue.abandon();
}

// When more waits than the area keeps, the oldest queued pieces would pass through the area
// only to be let go again: they go at once (they were counted, and captured when a capture
// ran), the area lets go of what it held, and the next piece shown starts at a whole line.
// Returns whether it dropped anything.
bool dropWhatTheAreaWouldNotKeep(ReceiveQueue& queue, AreaText& area, ZeroMarkList& marks,
                                 bool hex) {
    if (queue.dropOldestKeeping(ReceivedBytesKept(area, hex)) == 0)
        return false;
    DropAllShown(area, marks);
    return true;
}

// Shows queued pieces until the queue is empty or the budget is spent. Finished: the queue is
// empty and no drain is pending any more (only with finish); Emptied: empty for now, the drain
// still pending.
DrainEnd drainFor(const ReceiveChannel& channel, qint64 budgetNs, bool finish) {
    ReceiveQueue& queue = runtimeOf(channel).queue;
    const bool hex = IsControlChecked(channel.hexBox);
    const bool stopped = IsControlChecked(channel.stopBox);
    SetAreaShowsHex(channel, hex);
    auto* area = dynamic_cast<AreaText*>(Control(channel.areaId));
    ZeroMarkList* marks = ZeroMarksOf(channel.areaId);
    const bool shows = area && marks && !stopped;
    TimedDisplay display;
    display.frames = splitsFrames.load();
    display.stamps = showsStamps.load();
    if (display.frames || display.stamps)
        display.gapMs = FrameGapOf(channel);
    QElapsedTimer clock;
    clock.start();
    bool empty = false;
    while (!empty && clock.nsecsElapsed() < budgetNs) {
        const bool skipped = shows && dropWhatTheAreaWouldNotKeep(queue, *area, *marks, hex);
        const TimedBytes timed = queue.takeTimed(kDrainPieceBytes);
        const QByteArray& piece = timed.bytes;
        if (piece.isEmpty()) {
            if (!finish) {
                ShowCounter(channel.receivedCounter());
                return DrainEnd::Emptied;
            }
            empty = queue.finishDrain();
            continue;
        }
        if (!shows)
            continue; // stopped display (or no area): counted and dropped
        const qsizetype from = skipped ? FirstLineStart(piece, area->textEncoding()) : 0;
        if (display.frames || display.stamps)
            ShowTimedIn(*area, *marks, hex, timed, from, display, runtimeOf(channel).splitter);
        else
            ShowReceivedIn(*area, *marks, hex, piece.constData() + from, piece.size() - from);
    }
    ShowCounter(channel.receivedCounter());
    return empty ? DrainEnd::Finished : DrainEnd::OutOfTime;
}

// A drain that found the queue empty stays pending for a moment and looks again: while data
// streams in, the receive thread then posts no drain of its own per chunk, and the window wakes
// about once a millisecond instead of once a chunk.
void lingerThenDrain(const ReceiveChannel& channel) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        runtimeOf(channel).queue.abandon();
        return;
    }
    QTimer::singleShot(1, Qt::PreciseTimer, app, [guard = AbandonIfNeverRun(channel)] {
        guard.ran = true;
        if (drainFor(*guard.channel, kDrainBudgetNs, true) == DrainEnd::OutOfTime)
            postDrain(*guard.channel);
    });
}

void drainReceived(const ReceiveChannel& channel) {
    switch (drainFor(channel, kDrainBudgetNs, false)) {
    case DrainEnd::OutOfTime:
        postDrain(channel); // still pending: the rest follows after the window's other events
        break;
    case DrainEnd::Emptied:
        lingerThenDrain(channel);
        break;
    case DrainEnd::Finished:
        break;
    }
}

} // namespace

const ReceiveChannel& SerialReceiveChannel() {
    static const ReceiveChannel c{1011, 1056, 1057, SerialRecvCount, SerialCaptureFile};
    return c;
}

const ReceiveChannel& NetReceiveChannel() {
    static const ReceiveChannel c{1018, 1060, 1061, NetRecvCount, NetCaptureFile};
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

bool ShowsWhileCapturing(const ReceiveChannel& channel) {
    return runtimeOf(channel).showsWhileCapturing.load();
}

void SetShowsWhileCapturing(const ReceiveChannel& channel, bool shows) {
    runtimeOf(channel).showsWhileCapturing.store(shows);
}

namespace {
std::atomic<bool> showsSent{false};
} // namespace

void SetShowsSent(bool shows) {
    showsSent.store(shows);
}

void ShowSentSoon(const ReceiveChannel& channel, const char* bytes, int count) {
    if (!showsSent.load() || count <= 0)
        return;
    const platform::Tick sentAt = ReceiveClock().now();
    platform::postToUiThread([&channel, sent = QByteArray(bytes, count), sentAt] {
        // What arrived before it is shown first, so the two stand in the order they happened.
        DrainReceivedNow(channel);
        auto* area = dynamic_cast<AreaText*>(Control(channel.areaId));
        ZeroMarkList* marks = ZeroMarksOf(channel.areaId);
        if (!area || !marks || IsControlChecked(channel.stopBox) ||
            (IsControlChecked(channel.areaId == 1011 ? 1147 : 1145) &&
             !ShowsWhileCapturing(channel)))
            return;
        // With stamps or frames a sent piece stands on a line of its own.
        const bool ownLine = showsStamps.load() || splitsFrames.load();
        if (ownLine)
            area->breakLine();
        area->setArrivalTime(sentAt);
        area->beginSent();
        ShowReceivedIn(*area, *marks, IsControlChecked(channel.hexBox), sent.constData(),
                       sent.size());
        area->endSent();
        if (ownLine)
            area->breakLine();
    });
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
    // The capture writes the file here, on the receive thread; the window only shows the count.
    const bool captured = CaptureReceived(bytes, count, channel.captureSlot());
    const bool shown = !captured || runtimeOf(channel).showsWhileCapturing.load();
    if (shown ? queue.push(bytes, count, ReceiveClock().now()) : queue.requestDrain())
        postDrain(channel);
}

void SetReceiveClock(platform::Clock* clock) {
    clockSlot().store(clock ? clock : &platform::timeOfDayClock());
}

platform::Clock& ReceiveClock() {
    return *clockSlot().load();
}

void SetShowsStamps(bool shows) {
    showsStamps.store(shows);
}

void SetSplitsFrames(bool splits) {
    splitsFrames.store(splits);
}

void SetFrameGapSetting(int ms) {
    frameGapSetting.store(std::max(0, ms));
}

int FrameGapSetting() {
    return frameGapSetting.load();
}

platform::Tick FrameGapOf(const ReceiveChannel& channel) {
    if (const int set = frameGapSetting.load(); set > 0)
        return static_cast<platform::Tick>(set);
    if (channel.areaId == NetReceiveChannel().areaId)
        return kNetFrameGapMs;
    return SerialFrameGapMs(GetControlText(1015).toInt());
}

void DrainReceivedNow(const ReceiveChannel& channel) {
    drainFor(channel, INT64_MAX, true);
}

} // namespace linkterm
