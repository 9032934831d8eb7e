#include "linkterm/datapath/receive_loop.h"

#include <vector>

namespace linkterm {

void RunReceiveLoop(ReceiveSource& source, const std::atomic<bool>& running, int maxRead,
                    const ChunkHandler& onChunk, const Pause& pause) {
    std::vector<char> buffer(static_cast<std::size_t>(maxRead) + 1, 0);
    while (running.load()) {
        const int count = source.read(buffer.data(), maxRead);
        if (count <= 0) {
            if (source.ended())
                return;
            if (!source.waitForData(1))
                pause(1);
            continue;
        }
        buffer[static_cast<std::size_t>(count)] = '\0';
        onChunk(buffer.data(), count);
    }
}

} // namespace linkterm
