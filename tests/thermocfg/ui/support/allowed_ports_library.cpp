#include "tests/thermocfg/ui/support/allowed_ports_library.h"

namespace uitest {

namespace {

// Read and written on the user-interface thread only, like the library itself.
std::set<int> allowed;

const platform::SerialLibrary& Real() {
    return platform::serialLibrary();
}

int Open(int port) {
    return allowed.count(port) ? Real().sio_open(port) : platform::kSioBadPort;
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

const platform::SerialLibrary kTable{Open,    Close,       Ioctl,       Flow,  Dtr, Rts,
                                     GetBaud, SetTimeouts, GetTimeouts, Write, Read};

} // namespace

const platform::SerialLibrary& AllowedPortsLibrary() {
    return kTable;
}

void AllowPorts(std::set<int> ports) {
    allowed = std::move(ports);
}

} // namespace uitest
