#pragma once
// Why this user may not open a serial device that exists, in the words the tools add to their
// port messages: on Linux a serial device belongs to a group (usually dialout), and only the
// members of that group may open it.

#include <QString>

namespace platform {

// The hint for a device that exists but that this user may not open for reading and writing:
// the device's group and that the user must belong to it (or log in again, when the user was
// added to the group after logging in). Empty when the device is missing or may be opened.
QString serialAccessHint(const QString& devicePath);

// For a port on the network (rfc2217://, tcp://): what went wrong the last time this process
// opened or set it, naming the COM name and the address; empty when nothing did.
//
// message, followed by the hint for devicePath after an empty line when there is one.
QString withSerialAccessHint(const QString& message, const QString& devicePath);

// The hint for the first present device of the serial device map that this user may not
// open; empty when there is none.
QString serialAccessHintForMappedDevices();

} // namespace platform
