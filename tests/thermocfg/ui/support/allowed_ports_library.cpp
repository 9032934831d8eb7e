/*
 * Puts a filter in front of the real serial library: a table of the same shape whose open entry
 * first asks whether the port is allowed. Refused opens end there with kSioBadPort; allowed ones
 * are counted and passed on, and the other entries forward unchanged. The allowed set and the
 * counts are shared by all users of the table and guarded by one mutex.
 */
#include "tests/thermocfg/ui/support/allowed_ports_library.h"

#include <map>
#include <mutex>

namespace uitest {

namespace {

// Read by opens on threads of their own (ports on the network) too.
std::mutex allowedMutex;
std::set<int> allowed;       // under allowedMutex
std::map<int, int> openings; // sio_open calls let through, by port; under allowedMutex

// Check and count happen under one lock, which is released before the real open, so a slow open
// holds up no other thread.
bool Allowed(int port) {
    std::lock_guard lock(allowedMutex);
    if (!allowed.count(port))
        return false;
    ++openings[port];
    return true;
}

const platform::SerialLibrary& Real() {
    return platform::serialLibrary();
}

int Open(int port) {
    return Allowed(port) ? Real().sio_open(port) : platform::kSioBadPort;
}
int Close(int port) {
    return Real().sio_close(port);
}
int Ioctl(int port, int code, int mode) {
    return Real().sio_ioctl(port, code, mode);
}
int Flow(int port, int mode) {
    return Real().sio_flowctrl(port, mode);
}
int Dtr(int port, int on) {
    return Real().sio_DTR(port, on);
}
int Rts(int port, int on) {
    return Real().sio_RTS(port, on);
}
long GetBaud(int port) {
    return Real().sio_getbaud(port);
}
int SetTimeouts(int port, std::uint32_t ms) {
    return Real().sio_SetWriteTimeouts(port, ms);
}
int GetTimeouts(int port, std::uint32_t* ms) {
    return Real().sio_GetWriteTimeouts(port, ms);
}
int Write(int port, const char* buf, int len) {
    return Real().sio_write(port, buf, len);
}
int Read(int port, char* buf, int len) {
    return Real().sio_read(port, buf, len);
}
bool Remote(int port) {
    return Real().sio_remote(port);
}
int CancelOpen(int port) {
    return Real().sio_cancelopen(port);
}

// Filled by position, so the order must follow SerialLibrary's members. Flow, Dtr and Rts have the
// same signature: swapping them would still compile.
const platform::SerialLibrary kTable{Open, Close,   Ioctl,       Flow,        Dtr,
                                     Rts,  GetBaud, SetTimeouts, GetTimeouts, Write,
                                     Read, Remote,  CancelOpen};

} // namespace

const platform::SerialLibrary& AllowedPortsLibrary() {
    return kTable;
}

// Replaces the whole set; ports already open stay open and the counts are kept.
void AllowPorts(std::set<int> ports) {
    std::lock_guard lock(allowedMutex);
    allowed = std::move(ports);
}

int OpensOf(int port) {
    std::lock_guard lock(allowedMutex);
    // A port never let through gets a new entry of 0.
    return openings[port];
}

void ForgetOpens() {
    std::lock_guard lock(allowedMutex);
    openings.clear();
}

} // namespace uitest
