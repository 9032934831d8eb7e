#include "linkterm/datapath/receive_queue.h"

#include <utility>

namespace linkterm {

ReceiveQueue::ReceiveQueue(qsizetype capacityBytes) : capacity_(capacityBytes) {}

bool ReceiveQueue::push(const char* bytes, qsizetype count) {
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
    if (!pieces_.empty() && pieces_.back().size() + count <= kJoinBelow)
        pieces_.back().append(bytes, count);
    else
        pieces_.emplace_back(bytes, count);
    bytes_ += count;
    return !std::exchange(drainPending_, true);
}

bool ReceiveQueue::requestDrain() {
    std::lock_guard lock(mutex_);
    return !abandoned_ && !std::exchange(drainPending_, true);
}

QByteArray ReceiveQueue::take(qsizetype maxBytes) {
    std::lock_guard lock(mutex_);
    QByteArray out;
    while (!pieces_.empty() && (out.isEmpty() || out.size() + pieces_.front().size() <= maxBytes)) {
        if (out.isEmpty())
            out = std::move(pieces_.front());
        else
            out.append(pieces_.front());
        pieces_.pop_front();
    }
    bytes_ -= out.size();
    if (!out.isEmpty())
        room_.notify_all();
    return out;
}

qsizetype ReceiveQueue::dropOldestKeeping(qsizetype keep) {
    std::lock_guard lock(mutex_);
    qsizetype dropped = 0;
    while (!pieces_.empty() && bytes_ - pieces_.front().size() >= keep) {
        bytes_ -= pieces_.front().size();
        dropped += pieces_.front().size();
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
