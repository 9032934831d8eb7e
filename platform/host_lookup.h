#pragma once
// Resolving a host name within a time bound. getaddrinfo cannot be given a time: a name server
// that does not answer holds it for the resolver's own time-outs and retries, far longer than a
// connect may take. The lookup therefore runs on a thread of its own and the caller stops
// waiting at its deadline; a lookup that was given up finishes unseen on its thread and frees
// what it found.

#include <QString>

#include <cstdint>
#include <memory>

struct addrinfo;

namespace platform {

struct HostLookup {
    enum class Outcome {
        Resolved,
        Unresolved,  // the name does not resolve (detail: the resolver's words)
        TimedOut,    // no result within the time given
        Interrupted, // woken (wakeFd), or a signal arrived while stopOnSignal
    };
    Outcome outcome = Outcome::Unresolved;
    QString detail;
    // The addresses, in the resolver's order (a list of addrinfo), when Resolved.
    std::shared_ptr<const addrinfo> addresses;
};

// Resolves host and port for a TCP stream (IPv4 or IPv6) within timeoutMs. A numeric address
// resolves at once without a thread. wakeFd (an eventfd or pipe, -1 for none) that becomes
// readable ends the wait early; stopOnSignal: a signal (Ctrl+C) ends it too.
HostLookup lookUpHost(const QString& host, std::uint16_t port, int timeoutMs, int wakeFd = -1,
                      bool stopOnSignal = false);

} // namespace platform
