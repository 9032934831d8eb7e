#pragma once
// Opening the serial device behind a port name with the terminal's fixed parameters (time-outs,
// exclusive access) and the chosen line setting.

#include "linkterm/serial/serial_channel.h"
#include "linkterm/serial/serial_settings.h"

#include <QString>

#include <memory>

namespace linkterm {

enum class SerialOpenOutcome {
    Opened,
    Unavailable, // absent, held by another program, or not ours to open
    Refused,     // the device would not take the line setting; it has been closed again
    Cancelled,   // the open was given up before it ended
};

struct SerialOpenResult {
    SerialOpenOutcome outcome = SerialOpenOutcome::Unavailable;
    std::shared_ptr<SerialLink> link;
};

SerialOpenResult OpenSerialDevice(const QString& path, const SerialLineChoice& choice);

// OpenSerialDevice on a thread of its own, for a port on the network, whose server may take
// seconds to answer (or never answer): the window keeps running and asks finished() meanwhile,
// and may give the open up at any time.
class SerialDeviceOpening {
public:
    SerialDeviceOpening(const QString& path, const SerialLineChoice& choice);
    // Gives up an open still under way and waits for its thread; a port it opened is closed.
    ~SerialDeviceOpening();
    SerialDeviceOpening(const SerialDeviceOpening&) = delete;
    SerialDeviceOpening& operator=(const SerialDeviceOpening&) = delete;

    bool finished() const;
    // The outcome, once finished(); Cancelled after cancel().
    SerialOpenResult takeResult();
    // Gives the open up: its waits for the server end at once and it finishes as Cancelled. A
    // host name being resolved is resolved first (the system offers no way to stop that).
    void cancel();

private:
    struct Job;
    std::unique_ptr<Job> job_;
};

} // namespace linkterm
