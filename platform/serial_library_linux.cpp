#include "platform/serial_library.h"

#include "platform/network_port_address.h"
#include "platform/serial_device_map.h"
#include "platform/serial_port.h"

#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace platform {

namespace {

struct OpenPort {
    SerialPort port;
    std::uint32_t writeTimeoutMs = 0; // 0: no limit, under the table lock
    // Held while the line is set: a rate change puts the flow control of the mask back, so the
    // mask and what the device holds must change together, whichever thread calls.
    std::mutex lineMutex;
    int flowMask = 0; // under lineMutex
};

std::mutex& tableMutex() {
    static std::mutex m;
    return m;
}

std::map<int, std::shared_ptr<OpenPort>>& openPorts() {
    static std::map<int, std::shared_ptr<OpenPort>> ports;
    return ports;
}

// Opens under way, on whichever thread, and the port numbers whose open was given up until their
// sio_close; both under the table lock.
std::map<int, std::shared_ptr<OpenPort>>& openingPorts() {
    static std::map<int, std::shared_ptr<OpenPort>> ports;
    return ports;
}

std::set<int>& givenUpPorts() {
    static std::set<int> ports;
    return ports;
}

// The port object of an open port number; the table lock is not held during I/O, so a read
// and a write on two threads do not wait for each other.
std::shared_ptr<OpenPort> find(int port) {
    std::lock_guard lock(tableMutex());
    const auto it = openPorts().find(port);
    return it == openPorts().end() ? nullptr : it->second;
}

bool applyFlow(OpenPort& p, int mask) {
    return p.port.setFlowControl((mask & kSioFlowCtsRts) != 0, (mask & 0x04) != 0,
                                 (mask & 0x08) != 0);
}

int sioOpen(int port) {
    if (port < 1 || port > kMaxComNumber)
        return kSioBadPort;
    {
        std::lock_guard lock(tableMutex());
        if (openPorts().count(port) || openingPorts().count(port))
            return kSioOpenFail; // this program holds it already, or is opening it
    }
    auto path = serialDevicePath(port);
    if (!path && refreshSerialDevicesIfDue())
        path = serialDevicePath(port); // hardware plugged in since the map was last updated
    if (!path)
        return kSioBadPort;
    // A listing probes a port on the network without connecting: a connection would take the
    // server's one client place, and an unreachable host would hold the listing up for the
    // whole connect time. Its open says what is wrong with it.
    if (inSerialDeviceListing() && isNetworkPortAddress(*path))
        return kSioOk;
    auto p = std::make_shared<OpenPort>();
    {
        std::lock_guard lock(tableMutex());
        if (!openingPorts().emplace(port, p).second)
            return kSioOpenFail; // opened twice at the same moment
        if (givenUpPorts().count(port))
            p->port.cancelOpen();
    }
    const SerialOpenResult opened = p->port.open(*path);
    std::lock_guard lock(tableMutex());
    openingPorts().erase(port);
    switch (opened) {
    case SerialOpenResult::Ok:
        break;
    case SerialOpenResult::Missing:
        return kSioBadPort;
    default:
        return kSioOpenFail;
    }
    if (!openPorts().emplace(port, p).second)
        return kSioOpenFail; // opened twice at the same moment; p closes on return
    return kSioOk;
}

bool sioRemote(int port) {
    const auto path = serialDevicePath(port);
    return path && isNetworkPortAddress(*path);
}

int sioCancelOpen(int port) {
    std::lock_guard lock(tableMutex());
    givenUpPorts().insert(port);
    for (auto* ports : {&openingPorts(), &openPorts()})
        if (const auto it = ports->find(port); it != ports->end())
            it->second->port.cancelOpen();
    return kSioOk;
}

int sioClose(int port) {
    std::shared_ptr<OpenPort> p;
    {
        std::lock_guard lock(tableMutex());
        givenUpPorts().erase(port);
        const auto it = openPorts().find(port);
        if (it == openPorts().end())
            return kSioBadPort;
        p = std::move(it->second);
        openPorts().erase(it);
    }
    p->port.close();
    return kSioOk;
}

int sioIoctl(int port, int baudCode, int mode) {
    const auto p = find(port);
    if (!p)
        return kSioBadPort;
    if (baudCode < 0 || baudCode >= static_cast<int>(std::size(kSioBaudTable)) || (mode & ~0x3F))
        return kSioBadParm;
    SerialLineSettings s;
    s.baudRate = static_cast<std::uint32_t>(kSioBaudTable[baudCode]);
    s.dataBits = 5 + (mode & 0x03);
    switch (mode & 0x38) {
    case kSioParityNone:
        s.parity = SerialParity::None;
        break;
    case kSioParityOdd:
        s.parity = SerialParity::Odd;
        break;
    case kSioParityEven:
        s.parity = SerialParity::Even;
        break;
    case kSioParityMark:
        s.parity = SerialParity::Mark;
        break;
    case kSioParitySpace:
        s.parity = SerialParity::Space;
        break;
    default:
        return kSioBadParm;
    }
    // The library's "two stop bits" is one and a half at 5 data bits, as on the UART.
    if (mode & kSioStop2)
        s.stopBits = s.dataBits == 5 ? SerialStopBits::OneAndHalf : SerialStopBits::Two;
    std::lock_guard line(p->lineMutex);
    if (!p->port.apply(s) || !applyFlow(*p, p->flowMask))
        return kSioSystemError;
    return kSioOk;
}

int sioFlowctrl(int port, int mode) {
    const auto p = find(port);
    if (!p)
        return kSioBadPort;
    if (mode & ~(kSioFlowCtsRts | kSioFlowXonXoff))
        return kSioBadParm;
    std::lock_guard line(p->lineMutex);
    if (!applyFlow(*p, mode))
        return kSioSystemError;
    p->flowMask = mode;
    return kSioOk;
}

int sioDtr(int port, int on) {
    const auto p = find(port);
    if (!p)
        return kSioBadPort;
    return p->port.setDtr(on != 0) ? kSioOk : kSioSystemError;
}

int sioRts(int port, int on) {
    const auto p = find(port);
    if (!p)
        return kSioBadPort;
    return p->port.setRts(on != 0) ? kSioOk : kSioSystemError;
}

long sioGetbaud(int port) {
    const auto p = find(port);
    if (!p)
        return kSioBadPort;
    const std::uint32_t rate = p->port.baudRate();
    return rate > 0 ? static_cast<long>(rate) : kSioSystemError;
}

int sioSetWriteTimeouts(int port, std::uint32_t totalTimeoutMs) {
    const auto p = find(port);
    if (!p)
        return kSioBadPort;
    std::lock_guard lock(tableMutex());
    p->writeTimeoutMs = totalTimeoutMs;
    return kSioOk;
}

int sioGetWriteTimeouts(int port, std::uint32_t* totalTimeoutMs) {
    const auto p = find(port);
    if (!p)
        return kSioBadPort;
    if (!totalTimeoutMs)
        return kSioBadParm;
    std::lock_guard lock(tableMutex());
    *totalTimeoutMs = p->writeTimeoutMs;
    return kSioOk;
}

int sioWrite(int port, const char* buf, int len) {
    const auto p = find(port);
    if (!p)
        return kSioBadPort;
    if (len < 0 || (len > 0 && !buf))
        return kSioBadParm;
    if (len == 0)
        return 0;
    std::uint32_t timeout = 0;
    {
        std::lock_guard lock(tableMutex());
        timeout = p->writeTimeoutMs;
    }
    p->port.setWriteTimeouts({0, timeout});
    const auto n = p->port.write(buf, static_cast<std::size_t>(len));
    return n < 0 ? kSioSystemError : static_cast<int>(n); // a time-out gives the count sent
}

int sioRead(int port, char* buf, int len) {
    const auto p = find(port);
    if (!p)
        return kSioBadPort;
    if (len < 0 || (len > 0 && !buf))
        return kSioBadParm;
    if (len == 0)
        return 0;
    // Never blocks: what is waiting, up to len bytes.
    const auto n = p->port.read(buf, static_cast<std::size_t>(len));
    return n < 0 ? kSioSystemError : static_cast<int>(n);
}

} // namespace

const SerialLibrary& serialLibrary() {
    static const SerialLibrary table{
        sioOpen,
        sioClose,
        sioIoctl,
        sioFlowctrl,
        sioDtr,
        sioRts,
        sioGetbaud,
        sioSetWriteTimeouts,
        sioGetWriteTimeouts,
        sioWrite,
        sioRead,
        sioRemote,
        sioCancelOpen,
    };
    return table;
}

} // namespace platform
