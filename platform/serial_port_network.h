#pragma once
// The network side of platform::SerialPort (an implementation detail of serial_port_linux.cpp;
// the tools never include it): a serial port served by a device server, over RFC 2217 (Telnet
// with the COM port option) or as raw bytes over TCP.
//
// One thread reads the socket for the port's whole life: it takes the server's answers and
// modem-line notices out of the stream and queues the data (bounded: a full queue stops the
// reading, so TCP holds the server back and nothing is lost). read() and waitReadable() wait on
// that queue. A lost connection reads as a hung-up device: what arrived before it is still
// read, then read() fails (EIO) and errorState() says the device is gone.
//
// Breaks and modem lines map onto the COM port option as SET-CONTROL break on/off and the
// server's NOTIFY-MODEMSTATE (setBreak, modemState), ready for SerialPort to offer them.

#include "platform/network_port_address.h"
#include "platform/serial_port.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace platform::detail {

class NetworkSerialLink {
public:
    // Resolves the host once, connects within the connect time and, over RFC 2217, negotiates
    // the COM port option and purges both of the server's queues. An eventfd that becomes
    // readable, wakeFd, ends every wait early, the open's (result Cancelled) and later the
    // link's own calls; it must outlive the link. Records what went wrong
    // (network_port_problem.h).
    static std::unique_ptr<NetworkSerialLink> open(const QString& address, int wakeFd,
                                                   SerialOpenResult* result, int* error);
    ~NetworkSerialLink();

    bool apply(const SerialLineSettings& settings);
    std::optional<SerialLineSettings> settings() const;
    std::uint32_t baudRate() const;
    bool setFlowControl(bool rtsCts, bool xonXoffOutput, bool xonXoffInput);
    // Modem lines and break are sent without awaiting an answer: a server whose device has no
    // modem lines answers nothing (a local device without them counts as success too).
    bool setDtr(bool on);
    bool setRts(bool on);
    bool setBreak(bool on);
    // The server's last NOTIFY-MODEMSTATE (telnet::kModem... bits); nullopt before the first
    // one, and always over raw TCP.
    std::optional<std::uint8_t> modemState() const;
    // Drops what waits here and asks the server to drop its queues.
    bool purge(bool receive, bool transmit);

    std::int64_t read(char* buf, std::size_t maxLen, const SerialReadTimeouts& t);
    std::int64_t write(const char* buf, std::size_t len, const SerialWriteTimeouts& t);
    int bytesWaiting() const;
    bool waitReadable(int timeoutMs);
    SerialErrorState errorState();

    // Wakes every call that waits, for a close; later calls return at once.
    void interrupt();

    // The time a connect and an answer of the server may take (tests shorten them).
    static void setTimesForTesting(int connectMs, int answerMs);

private:
    struct State;
    explicit NetworkSerialLink(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};

} // namespace platform::detail
