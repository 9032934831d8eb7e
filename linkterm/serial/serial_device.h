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
};

struct SerialOpenResult {
    SerialOpenOutcome outcome = SerialOpenOutcome::Unavailable;
    std::shared_ptr<SerialLink> link;
};

SerialOpenResult OpenSerialDevice(const QString& path, const SerialLineChoice& choice);

} // namespace linkterm
