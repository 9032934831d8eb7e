#pragma once
// One run of the ping tool: four echo requests to the address of the dialog, a line per
// request, the statistics at the end. A run has a flag of its own: stopping it (the dialog is
// closed) cuts its receive wait and its pause short, and it ends without statistics; a later
// run is a new run with a new flag, so no run is ever carried on by the next start.

#include "platform/clock.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace platform {
class IcmpSocket;
}

namespace linkterm {

// What a run needs from its dialog. Called on the run's own thread; an implementation reaches
// the widgets through the worker bridge, and does nothing once the dialog is gone.
class PingWindow {
public:
    virtual ~PingWindow() = default;
    virtual void append(const QString& text) = 0; // at the end of the output 1184
    virtual void enablePingButton(bool enabled) = 0;
    // The destination of 1188 (host byte order), or nothing when not all four fields are filled.
    virtual std::optional<std::uint32_t> readDestination() = 0;
    // "IP地址输入有误，请重新输入。", owned by the dialog; returns when it is closed.
    virtual void showAddressError() = 0;
};

class PingRun {
public:
    bool active() const { return running_.load(); }
    // Clears the flag and wakes the run's receive wait and pause. Any thread.
    void stop();
    // Marks the run ended by itself.
    void finish() { running_.store(false); }
    // Sleeps ms milliseconds, or less when the run is stopped. Returns whether it still runs.
    bool pause(unsigned ms);
    // The socket whose receive stop() cuts short, while the run holds it (nullptr: none).
    void attachSocket(platform::IcmpSocket* socket);

private:
    std::atomic<bool> running_{true};
    std::mutex mutex_;
    std::condition_variable wake_;
    platform::IcmpSocket* socket_ = nullptr; // under mutex_
};

struct PingOptions {
    int requests = 4;
    unsigned replyTimeoutMs = 1000;
    unsigned pauseAfterReplyMs = 1000;
    std::uint32_t processId = 0;      // its low 16 bits are the identifier of the requests
    platform::Clock* clock = nullptr; // the tick count; nullptr: the machine's
};

// The run itself; returns when it has ended (by itself or stopped). The socket is opened at
// its start and released at its end, whichever way it ends.
void PingLoop(PingWindow& window, PingRun& run, const PingOptions& options);

} // namespace linkterm
