#include "linkterm/datapath/receive_queue.h"

#include <utility>

namespace linkterm {

ReceiveQueue::ReceiveQueue(qsizetype capacityBytes) : capacity_(capacityBytes) {}

bool ReceiveQueue::push(const char* bytes, qsizetype count, platform::Tick readAt) {
    std::unique_lock lock(mutex_);
    const auto hasRoom = [&] { return abandoned_ || bytes_ == 0 || bytes_ + count <= capacity_; };
    if (!hasRoom()) {
        waiting_ = true;
        room_.wait(lock, hasRoom);
        waiting_ = false;
    }
    if (abandoned_)
        return false;
    // Small chunks join the last piece, so that a drain appends large pieces.
    if (!pieces_.empty() && pieces_.back().bytes.size() + count <= kJoinBelow) {
        TimedBytes& last = pieces_.back();
        if (last.arrivals.back().at != readAt)
            last.arrivals.push_back({last.bytes.size(), readAt});
        last.bytes.append(bytes, count);
    } else {
        pieces_.push_back({QByteArray(bytes, count), {{0, readAt}}});
    }
    bytes_ += count;
    return !std::exchange(drainPending_, true);
}

bool ReceiveQueue::requestDrain() {
    std::lock_guard lock(mutex_);
    return !abandoned_ && !std::exchange(drainPending_, true);
}

QByteArray ReceiveQueue::take(qsizetype maxBytes) {
    return takeTimed(maxBytes).bytes;
}

TimedBytes ReceiveQueue::takeTimed(qsizetype maxBytes) {
    std::lock_guard lock(mutex_);
    TimedBytes out;
    while (!pieces_.empty() &&
           (out.bytes.isEmpty() || out.bytes.size() + pieces_.front().bytes.size() <= maxBytes)) {
        TimedBytes& front = pieces_.front();
        if (out.bytes.isEmpty()) {
            out = std::move(front);
        } else {
            for (const Arrival& a : front.arrivals)
                out.arrivals.push_back({out.bytes.size() + a.offset, a.at});
            out.bytes.append(front.bytes);
        }
        pieces_.pop_front();
    }
    bytes_ -= out.bytes.size();
    if (!out.bytes.isEmpty())
        room_.notify_all();
    return out;
}

qsizetype ReceiveQueue::dropOldestKeeping(qsizetype keep) {
    std::lock_guard lock(mutex_);
    qsizetype dropped = 0;
    while (!pieces_.empty() && bytes_ - pieces_.front().bytes.size() >= keep) {
        bytes_ -= pieces_.front().bytes.size();
        dropped += pieces_.front().bytes.size();
        pieces_.pop_front();
    }
    if (dropped > 0)
        room_.notify_all();
    return dropped;
}

bool ReceiveQueue::finishDrain() {
    std::lock_guard lock(mutex_);
    if (!pieces_.empty())
        return false;
    drainPending_ = false;
    return true;
}

void ReceiveQueue::abandon() {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
    pieces_.clear();
    bytes_ = 0;
    room_.notify_all();
}

qsizetype ReceiveQueue::queuedBytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

bool ReceiveQueue::pusherWaiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

} // namespace linkterm
