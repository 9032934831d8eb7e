#pragma once
// The capture slot of a channel ("保存至文件"). The user-interface thread starts and ends a
// capture; the receive thread writes every chunk into the file itself, under the slot's lock,
// in the mode fixed at the start, so the capture never waits for the window.

#include "linkterm/datapath/capture_seam.h"
#include "platform/clock.h"
#include "platform/data_file.h"

#include <QByteArray>

#include <functional>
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
    // Closes the file and empties the slot; chunks are no longer taken.
    void empty();
    bool isEmpty() const;

    // Receive thread: CaptureReceived.
    bool take(const char* bytes, int count);

private:
    enum class State { Empty, Failed, Writing };
    bool write(const char* bytes, int count); // under mutex_

    const platform::Clock& clock_;
    mutable std::mutex mutex_;
    State state_ = State::Empty;
    platform::Tick lastNameCheck_ = 0;
    platform::DataFile file_;
    bool hex_ = false;
    WriteFailed onWriteFailed_;
};

} // namespace linkterm
