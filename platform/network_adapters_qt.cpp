/*
 * Lists the machine's adapters through Qt, or through a replacement function when one has been
 * set. Each valid interface becomes a NetworkAdapter and lands in one of three groups, which are
 * then joined. The replacement sits behind a mutex in a single Listing that both public functions
 * share.
 */
#include "platform/network_adapters.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <mutex>

namespace platform {

namespace {

struct Listing {
    std::mutex mutex;
    std::function<std::optional<std::vector<NetworkAdapter>>()> replacement;
};

// Built at first use, and only once even when threads race to it.
Listing& listing() {
    static Listing l;
    return l;
}

NetworkAdapter adapterOf(const QNetworkInterface& i) {
    NetworkAdapter a;
    a.description = i.humanReadableName();
    for (const QNetworkAddressEntry& entry : i.addressEntries()) {
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
            a.ipv4 = entry.ip().toString();
            break;
        }
    }
    // "00:1A:2B:3C:4D:5E"; an adapter without one (a tunnel) keeps zeros.
    const QStringList bytes = i.hardwareAddress().split(u':', Qt::SkipEmptyParts);
    // Bounded both ways: a longer address is cut at six bytes, a shorter one leaves zeros behind
    // it. "1A" is stored as 26.
    for (int k = 0; k < static_cast<int>(a.hardware.size()) && k < bytes.size(); ++k)
        a.hardware[static_cast<std::size_t>(k)] =
            static_cast<std::uint8_t>(bytes[k].toUInt(nullptr, 16));
    return a;
}

// Adapters that are up come first, so that the first entry (selected at start, its address
// bound) is one that can carry traffic; then those that are down; loopback adapters last.
std::vector<NetworkAdapter> systemAdapters() {
    std::vector<NetworkAdapter> up, down, loopback;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (!i.isValid())
            continue;
        const auto flags = i.flags();
        // Tested first, since a loopback adapter that is up would otherwise join the first group.
        // One that is up but not running counts as down.
        if (flags.testFlag(QNetworkInterface::IsLoopBack))
            loopback.push_back(adapterOf(i));
        else if (flags.testFlag(QNetworkInterface::IsUp) &&
                 flags.testFlag(QNetworkInterface::IsRunning))
            up.push_back(adapterOf(i));
        else
            down.push_back(adapterOf(i));
    }
    up.insert(up.end(), down.begin(), down.end());
    up.insert(up.end(), loopback.begin(), loopback.end());
    return up;
}

} // namespace

std::optional<std::vector<NetworkAdapter>> listNetworkAdapters() {
    std::function<std::optional<std::vector<NetworkAdapter>>()> replacement;
    {
        std::lock_guard lock(listing().mutex);
        // Copied out so that the replacement runs unlocked and may itself call
        // setAdapterListingForTesting without a deadlock.
        replacement = listing().replacement;
    }
    if (replacement)
        return replacement();
    return systemAdapters();
}

void setAdapterListingForTesting(
    std::function<std::optional<std::vector<NetworkAdapter>>()> replacement) {
    std::lock_guard lock(listing().mutex);
    listing().replacement = std::move(replacement);
}

} // namespace platform
