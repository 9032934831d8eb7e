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
};

using ChunkHandler = std::function<void(const char* bytes, int count)>;
using Pause = std::function<void(unsigned ms)>;

// While running holds: read at most maxRead bytes; after an empty read pause 1 ms, after data
// hand the chunk on at once (the chunk is followed by a zero byte in the buffer).
void RunReceiveLoop(ReceiveSource& source, const std::atomic<bool>& running, int maxRead,
                    const ChunkHandler& onChunk, const Pause& pause);

} // namespace linkterm
