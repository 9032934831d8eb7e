#pragma once
// What went wrong with a serial port on the network the last time this process opened or set
// it (the host does not resolve, the connection is refused, the server does not acknowledge a
// setting, ...), so that the tools can say it beside their own port messages.

#include <QString>

#include <optional>

namespace platform {

struct NetworkPortProblem {
    QString english;
    QString chinese;
    bool connectionLost = false; // the open connection ended: the port is gone
};

void recordNetworkPortProblem(const QString& address, const NetworkPortProblem& problem);
void clearNetworkPortProblem(const QString& address);
std::optional<NetworkPortProblem> lastNetworkPortProblem(const QString& address);

} // namespace platform
