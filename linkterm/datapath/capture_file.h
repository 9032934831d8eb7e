#pragma once
// The capture slot of a channel ("保存至文件"). The user-interface thread starts and ends a
// capture; the receive thread writes every chunk into the file itself, in the mode fixed at the
// start, so the capture never waits for the window. The slot's lock only guards which capture is
// current, never a write: a write that blocks (a FIFO nobody reads, a stalled network mount) holds
// its own capture alive, and the window unticks at once; the file closes with whichever side lets
// go of it last.

#include "linkterm/datapath/capture_seam.h"
#include "platform/clock.h"
#include "platform/data_file.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <mutex>

namespace linkterm {

struct CaptureSlot {
public:
    using WriteFailed = std::function<void()>;
    // How often a running capture checks that its file still has a name: a removed file takes
    // writes without an error, so the check is the only way to notice.
    static constexpr platform::Tick kNameCheckMs = 250;

    explicit CaptureSlot(const platform::Clock& clock = platform::systemClock()) : clock_(clock) {}

    // From now on every chunk goes into file: its bytes as they are, or with hex every byte as
    // "%02X " in batches of at most 4098 characters. When a write fails (disk full, a device
    // error) or the file has been removed (noticed within kNameCheckMs), the slot closes the file
    // (what was written stays), empties itself and calls onWriteFailed once on the receive thread;
    // that chunk and the following ones are not taken.
    void start(platform::DataFile file, bool hex, WriteFailed onWriteFailed);
    // The file could not be created: until the slot is emptied, chunks are taken and dropped.
    void holdFailed();
    // Empties the slot at once, without waiting for a write under way: chunks are no longer
    // taken, and the file closes now or, when a write is under way, as soon as that write ends.
    void empty();
    bool isEmpty() const;

    // Receive thread: CaptureReceived.
    bool take(const char* bytes, int count);

private:
    enum class State { Empty, Failed, Writing };
    // One capture's file and mode; shared by the slot and the write under way.
    struct Capture {
        std::mutex writing; // receive threads only: one write at a time into this file
        platform::DataFile file;
        bool hex = false;
        platform::Tick lastNameCheck = 0;
        WriteFailed onWriteFailed;
    };
    bool write(Capture& capture, const char* bytes, int count); // under capture.writing

    const platform::Clock& clock_;
    mutable std::mutex mutex_; // guards state_ and current_ only
    State state_ = State::Empty;
    std::shared_ptr<Capture> current_;
};

} // namespace linkterm
