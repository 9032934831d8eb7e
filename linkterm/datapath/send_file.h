#pragma once
// The send-file slot of a channel ("发送文件") and the sending of its file in pieces, the same
// for both channels; a channel adds its destination and its piece size.

#include "linkterm/datapath/capture_seam.h"
#include "linkterm/datapath/sender.h"
#include "platform/data_file.h"

#include <memory>
#include <mutex>

namespace linkterm {

struct SendFileSlot {
public:
    // The file chosen for sending; it stays open between sends.
    void hold(platform::DataFile file);
    // The file could not be opened: a send through the slot sends nothing.
    void holdFailed();
    // Closes the file (once a send in progress has finished with it) and empties the slot.
    void empty();
    bool holdsFile() const;
    // The file to send, or nullptr. A send keeps its file open until it ends, even when the
    // box is unticked meanwhile.
    std::shared_ptr<platform::DataFile> file() const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<platform::DataFile> file_;
};

// Sends the whole file from its start, in pieces of plan.chunk bytes: each piece is read and
// sent completely (a write that takes part of it is continued, one that takes nothing is tried
// again after the pause) before the next is read, with the pause after every write. The size
// is the file's full 64-bit size; an empty file sends nothing. Ends early when the run is
// stopped, the destination is gone or the file turns out shorter. Returns the bytes sent.
qint64 SendFileInPieces(platform::DataFile& file, const WriteCall& write, const SendPlan& plan,
                        const SendRun& run);

} // namespace linkterm
