/*
 * Opens, accepts and uses TCP sockets, bounding its network waits with poll. An outgoing attempt
 * resolves the name, then tries the addresses in turn against one deadline, and turns the last
 * errno into a Failure if none connects. Both connect and accept hand a non-blocking descriptor to
 * a TcpConnection, which owns it and closes it in its destructor. In a TcpListener a negative fd_
 * means that it is not listening.
 */
#include "platform/tcp_connection.h"

#include "platform/clock.h"
#include "platform/host_lookup.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

TcpConnection::Failure failureOf(int error) {
    switch (error) {
    case ECONNREFUSED:
        return TcpConnection::Failure::Refused;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case EHOSTDOWN:
    case ENETDOWN:
    case EADDRNOTAVAIL:
        return TcpConnection::Failure::Unreachable;
    case ETIMEDOUT:
        return TcpConnection::Failure::TimedOut;
    case EINTR:
        return TcpConnection::Failure::Interrupted;
    default:
        return TcpConnection::Failure::Other;
    }
}

// The signed difference stays right when the tick count wraps: deadline 5 with the count at
// 0xFFFFFFFB gives 10. A passed deadline gives 0, since poll would take a negative time as a wait
// without end. Spans must stay below 2^31 ms.
int remainingMs(Tick deadline) {
    const auto left = static_cast<std::int32_t>(deadline - tickCount());
    return left > 0 ? left : 0;
}

// Connects fd to one address within the time left; 0 or the errno of the failure.
int connectOne(int fd, const addrinfo& address, Tick deadline) {
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0)
        return 0;
    if (errno != EINPROGRESS)
        return errno;
    pollfd p{fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, remainingMs(deadline));
    if (ready < 0)
        return errno;
    if (ready == 0)
        return ETIMEDOUT;
    // Writable only means that the attempt has ended; SO_ERROR tells how, with 0 for an
    // established connection.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

} // namespace

TcpConnection::Attempt TcpConnection::connect(const QString& host, std::uint16_t port,
                                              int timeoutMs) {
    // One deadline serves the lookup and the addresses together: of 3000 ms, a lookup of 1000 and
    // a refusal after 100 leave 1900 for the next address.
    const Tick deadline = tickCount() + static_cast<Tick>(timeoutMs > 0 ? timeoutMs : 0);
    // The name's resolution is inside the bound: a silent name server ends the attempt as a
    // silent host does.
    const HostLookup lookup = lookUpHost(host, port, timeoutMs, -1, true);
    switch (lookup.outcome) {
    case HostLookup::Outcome::Resolved:
        break;
    case HostLookup::Outcome::Unresolved: {
        Attempt failed;
        failed.failure = Failure::Unresolved;
        failed.detail = lookup.detail;
        return failed;
    }
    case HostLookup::Outcome::TimedOut: {
        Attempt failed;
        failed.failure = Failure::UnresolvedInTime;
        failed.detail = QStringLiteral("no answer from the name server");
        return failed;
    }
    case HostLookup::Outcome::Interrupted: {
        Attempt failed;
        failed.failure = Failure::Interrupted;
        failed.detail = QString::fromLocal8Bit(std::strerror(EINTR));
        return failed;
    }
    }
    Attempt attempt;
    // Stays as the reported error if the lookup resolves to an empty list.
    int lastError = ETIMEDOUT;
    for (const addrinfo* a = lookup.addresses.get(); a; a = a->ai_next) {
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        lastError = connectOne(fd, *a, deadline);
        if (lastError == 0) {
            const int one = 1; // requests are small and wait for their answers
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            attempt.connection.reset(new TcpConnection(fd));
            attempt.failure = Failure::None;
            break;
        }
        ::close(fd);
        // A refusal moves on to the next address; a signal or a spent deadline ends the whole
        // attempt.
        if (lastError == EINTR || remainingMs(deadline) == 0)
            break;
    }
    if (!attempt.connection) {
        attempt.failure = failureOf(lastError);
        attempt.detail = QString::fromLocal8Bit(std::strerror(lastError));
    }
    return attempt;
}

TcpConnection::~TcpConnection() {
    ::close(fd_);
}

int TcpConnection::receive(char* buffer, int max, int waitMs) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, waitMs);
    // A timeout and a wait cut short by a signal look the same to the caller, who can call again.
    if (ready <= 0)
        return kNothing;
    const ssize_t n = ::recv(fd_, buffer, static_cast<size_t>(max), MSG_DONTWAIT);
    if (n > 0)
        return static_cast<int>(n);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return kNothing;
    // Reached when n is 0, the peer's orderly close, and on hard errors such as ECONNRESET. A max
    // of 0 would also make recv return 0, so max must be positive.
    return kEnded;
}

// Sends first and waits only when the socket takes nothing, so a timeoutMs of 0 still makes one
// attempt. After false, part of the data may already have gone.
bool TcpConnection::sendAll(const char* data, int count, int timeoutMs) {
    const Tick deadline = tickCount() + static_cast<Tick>(timeoutMs > 0 ? timeoutMs : 0);
    while (count > 0) {
        const ssize_t n =
            ::send(fd_, data, static_cast<size_t>(count), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            count -= static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        const int left = remainingMs(deadline);
        if (left == 0)
            return false;
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, left);
    }
    return true;
}

// Reads nothing, so it can be true while received bytes still wait for receive.
bool TcpConnection::peerHasClosed() const {
    pollfd p{fd_, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

// The descriptor stays open until the destructor, so its number cannot pass to another file while
// this object still uses it.
void TcpConnection::shutDown() {
    ::shutdown(fd_, SHUT_RDWR);
}

TcpListener::~TcpListener() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool TcpListener::listen(const QString& address, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &a.sin_addr) != 1) {
        error_ = QStringLiteral("%1 is not an IPv4 address").arg(address);
        return false;
    }
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd_ < 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Must come before bind, which could otherwise fail while old connections on the port are in
    // TIME_WAIT.
    const int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(fd_, 8) != 0) {
        // The text is taken before close, which may change errno; fd_ then goes back to -1 so that
        // the destructor does not close it again.
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

// After listen with port 0 this gives the port the kernel chose; 0 means there is none.
std::uint16_t TcpListener::port() const {
    sockaddr_in a{};
    socklen_t length = sizeof a;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return 0;
    return ntohs(a.sin_port);
}

std::unique_ptr<TcpConnection> TcpListener::accept(int waitMs) {
    if (fd_ < 0)
        return nullptr;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0)
        return nullptr;
    // On Linux the new socket does not inherit the listener's flags, so they are asked for here.
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return std::unique_ptr<TcpConnection>(new TcpConnection(fd));
}

} // namespace platform
