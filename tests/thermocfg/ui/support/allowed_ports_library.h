#pragma once
// The termios serial library limited to the COM numbers a test allows, so that the serial
// hardware of the machine the tests run on never shows in a port list or a scan.

#include "platform/serial_library.h"

#include <set>

namespace uitest {

const platform::SerialLibrary& AllowedPortsLibrary();
// The COM numbers that sio_open may open from now on (none until this is called).
void AllowPorts(std::set<int> ports);
// How often sio_open was let through to a port (a listing's probes included), since the last
// ForgetOpens.
int OpensOf(int port);
void ForgetOpens();

} // namespace uitest
