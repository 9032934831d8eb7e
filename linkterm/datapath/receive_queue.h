#pragma once
// The bounded queue between a receive thread and the user-interface thread, one per channel.
// The receive thread appends the chunks it has read, in order; the user-interface thread takes
// them in batches. A full queue holds the receive thread back (so the line's flow control holds
// the peer back) and nothing is dropped. Exactly one drain is asked for while the queue is not
// empty: the call that finds the queue idle is told so and posts it.

#include "platform/clock.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace linkterm {

// When the bytes from offset on (up to the next arrival) were read.
struct Arrival {
    qsizetype offset = 0;
    platform::Tick at = 0;
};
// Queued bytes with the read time of each chunk they came in (at least one arrival, at 0,
// unless the bytes are empty).
struct TimedBytes {
    QByteArray bytes;
    std::vector<Arrival> arrivals;
};

class ReceiveQueue {
public:
    explicit ReceiveQueue(qsizetype capacityBytes);

    // Receive thread: appends a chunk, waiting while the queue is full. Returns true when the
    // caller must post a drain (none was pending). A chunk larger than the whole capacity is
    // taken once the queue is empty.
    // readAt: when the chunk was read (carried with it to the window).
    bool push(const char* bytes, qsizetype count, platform::Tick readAt = 0);
    // Receive thread: asks for a drain without data (a chunk was counted but went elsewhere, so
    // the counter must be shown). Returns true when the caller must post it.
    bool requestDrain();

    // User-interface thread: takes queued bytes, oldest first, about maxBytes at most (whole
    // pieces as they were queued; consecutive chunks may come joined, which shows the same).
    QByteArray take(qsizetype maxBytes);
    // The same, with the read times of the chunks taken.
    TimedBytes takeTimed(qsizetype maxBytes);
    // User-interface thread: drops the oldest whole pieces for as long as at least keep bytes
    // stay queued after them (data that would only pass through the area before it is let go
    // again). Returns the number of bytes dropped.
    qsizetype dropOldestKeeping(qsizetype keep);
    // User-interface thread, at the end of a drain: returns true when the queue is empty and no
    // drain is pending any more; false when data came meanwhile and the drain must go on.
    bool finishDrain();

    // The user-interface thread will never drain again (the application has ended): waiting
    // and later pushes return at once and their chunks are dropped.
    void abandon();

    qsizetype queuedBytes() const;
    // Whether the receive thread is waiting for room right now.
    bool pusherWaiting() const;

private:
    static constexpr qsizetype kJoinBelow = 16 * 1024;

    const qsizetype capacity_;
    mutable std::mutex mutex_;
    std::condition_variable room_;
    std::deque<TimedBytes> pieces_;
    qsizetype bytes_ = 0;
    bool drainPending_ = false;
    bool abandoned_ = false;
    bool waiting_ = false;
};

} // namespace linkterm
