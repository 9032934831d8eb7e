#pragma once
// A serial port on the network, as a line of the serial device map names it:
//   rfc2217://HOST:PORT   a Telnet server with the COM port option (line settings, modem
//                         lines and purge travel to the device server)
//   tcp://HOST:PORT       raw bytes over TCP (the device server's line settings are fixed on
//                         the server and cannot be set from here)
// HOST is a name, an IPv4 address or an IPv6 address in brackets ([fe80::1]).

#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

enum class NetworkPortKind { Rfc2217, RawTcp };

struct NetworkPortAddress {
    NetworkPortKind kind = NetworkPortKind::Rfc2217;
    QString host; // without brackets
    std::uint16_t port = 0;
    bool operator==(const NetworkPortAddress&) const = default;
};

// The text names a port on the network (it begins with a scheme and "://"), well formed or not.
bool isNetworkPortAddress(const QString& text);

struct NetworkPortAddressParse {
    std::optional<NetworkPortAddress> address;
    QString problem; // what is wrong, in English, when address is empty
    QString problemChinese;
};
NetworkPortAddressParse parseNetworkPortAddress(const QString& text);

} // namespace platform
