#pragma once
// The network adapters of this machine, as the terminal lists them: the description a user
// recognises, the first IPv4 address and the hardware address. Adapters that are up come
// first, then those that are down; the loopback adapter is listed too (last), so that the
// terminal can be tried on one machine.

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

struct NetworkAdapter {
    QString description;
    QString ipv4 = QStringLiteral("0.0.0.0"); // dotted; 0.0.0.0 when the adapter has none
    std::array<std::uint8_t, 6> hardware{};   // zeros where the adapter has fewer bytes
};

// The adapters in that order (the system's order within each group); nullopt when the system
// cannot list them.
std::optional<std::vector<NetworkAdapter>> listNetworkAdapters();

// Replaces the system's listing (tests); an empty function gives the system's listing back.
void setAdapterListingForTesting(
    std::function<std::optional<std::vector<NetworkAdapter>>()> listing);

} // namespace platform
