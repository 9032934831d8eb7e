#pragma once
// The receive loop that both channels run on their receive thread. A channel plugs in with its
// own read call only; counting, capture, display and dropping are the same for both.

#include <atomic>
#include <functional>

namespace linkterm {

class ReceiveSource {
public:
    virtual ~ReceiveSource() = default;
    // Reads what has arrived, at most max bytes, without waiting for more. Returns the count;
    // 0 or less counts as an empty read.
    virtual int read(char* buffer, int max) = 0;
    // After an empty read: waits at most ms for data, returning as soon as some arrives, and
    // returns true. A source that cannot wait returns false, and the loop pauses ms instead.
    virtual bool waitForData(unsigned) { return false; }
    // True once the source can give nothing more (its device went away): the loop ends.
    virtual bool ended() const { return false; }
};

using ChunkHandler = std::function<void(const char* bytes, int count)>;
using Pause = std::function<void(unsigned ms)>;

// While running holds (and the source has not ended): read at most maxRead bytes; after an empty
// read wait at most 1 ms for data (or pause 1 ms when the source cannot wait), after data hand the
// chunk on at once (the chunk is followed by a zero byte in the buffer). Waiting on the source
// instead of sleeping wakes the loop as soon as data comes, so a fast line is read at its own pace
// rather than a line buffer per millisecond.
void RunReceiveLoop(ReceiveSource& source, const std::atomic<bool>& running, int maxRead,
                    const ChunkHandler& onChunk, const Pause& pause);

} // namespace linkterm
