/*
 * Implements the sockets over the BSD calls, converting endpoints between host and network byte
 * order on the way. receive does its waiting in poll, and the reads and sends themselves carry
 * MSG_DONTWAIT. shutDown() sets an atomic flag that receive, send and sendTo check before they
 * touch the descriptor, whose number stays held until the destructor closes it. Send errors pass
 * through failedSend, which tells a system that is full for now from a socket that cannot send.
 */
#include "platform/socket.h"

#include <QStringList>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

sockaddr_in toSockaddr(const Ipv4Endpoint& e) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(e.port);
    a.sin_addr.s_addr = htonl(e.address);
    return a;
}

Ipv4Endpoint fromSockaddr(const sockaddr_in& a) {
    return {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
}

// Errors after which the same call may succeed a little later.
bool isTransient(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ENOBUFS ||
           error == ENOMEM;
}

} // namespace

QString dottedAddress(std::uint32_t address) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

std::optional<std::uint32_t> parseDottedAddress(const QString& text) {
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return std::nullopt;
    std::uint32_t address = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 10);
        if (!ok || part.isEmpty() || part.size() > 3 || value > 255)
            return std::nullopt;
        address = (address << 8) | value;
    }
    return address;
}

std::unique_ptr<Socket> Socket::create(SocketKind kind) {
    const int fd = kind == SocketKind::Tcp
                       ? ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP)
                       : ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0)
        return nullptr;
    if (kind == SocketKind::Tcp) {
        // A server that is closed and opened again takes its port back at once, even while
        // connections of the last run wait out their TIME_WAIT; a port that another socket
        // listens on is still refused.
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    }
    return std::unique_ptr<Socket>(new Socket(fd, kind));
}

Socket::~Socket() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool Socket::bind(const Ipv4Endpoint& local) {
    const sockaddr_in a = toSockaddr(local);
    return ::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

bool Socket::listen(int backlog) {
    return ::listen(fd_, backlog) == 0;
}

std::unique_ptr<Socket> Socket::accept(Ipv4Endpoint* peer, bool* nothingWaiting) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    // SOCK_NONBLOCK applies to the new client only. With no client waiting, the call returns at
    // once only if the listening socket was itself set non-blocking.
    const int fd =
        ::accept4(fd_, reinterpret_cast<sockaddr*>(&a), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (nothingWaiting)
        *nothingWaiting = fd < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    if (fd < 0)
        return nullptr;
    if (peer)
        *peer = fromSockaddr(a);
    return std::unique_ptr<Socket>(new Socket(fd, SocketKind::Tcp));
}

ConnectState Socket::startConnect(const Ipv4Endpoint& target) {
    if (!setNonBlocking(true))
        return ConnectState::Failed;
    const sockaddr_in a = toSockaddr(target);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0)
        return ConnectState::Connected;
    // With EINPROGRESS the handshake goes on by itself, and connectState tells how it ended.
    return errno == EINPROGRESS ? ConnectState::Pending : ConnectState::Failed;
}

ConnectState Socket::connectState() const {
    // A connect that has finished, well or badly, wakes POLLOUT, so no event means it is still
    // under way.
    pollfd p{fd_, POLLOUT, 0};
    const int n = ::poll(&p, 1, 0);
    if (n == 0)
        return ConnectState::Pending;
    if (n < 0)
        return errno == EINTR ? ConnectState::Pending : ConnectState::Failed;
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0)
        return ConnectState::Failed;
    // Reading SO_ERROR clears it, so a second call after a refused connect finds no error there;
    // getpeername still fails then, and the answer stays Failed.
    sockaddr_in a{};
    socklen_t alen = sizeof a;
    return ::getpeername(fd_, reinterpret_cast<sockaddr*>(&a), &alen) == 0 ? ConnectState::Connected
                                                                           : ConnectState::Failed;
}

bool Socket::setNonBlocking(bool on) {
    // The other status flags are read first so that they are kept.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0)
        return false;
    return ::fcntl(fd_, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) == 0;
}

// After binding to port 0 this gives the port the system chose; a failed query gives address 0 and
// port 0.
Ipv4Endpoint Socket::localEndpoint() const {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return {};
    return fromSockaddr(a);
}

bool Socket::setBroadcast(bool on) {
    const int value = on ? 1 : 0;
    return ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &value, sizeof value) == 0;
}

// max must be above zero: a stream read of zero bytes counts as the end.
int Socket::receive(char* buffer, int max, int waitMs) {
    if (shutDown_.load())
        return kEnded;
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, waitMs);
    // shutDown() wakes the poll, so the flag is checked again; a datagram socket would otherwise
    // report kNothing.
    if (shutDown_.load())
        return kEnded;
    // Covers a wait that ran out and one cut short by a signal.
    if (ready <= 0)
        return kNothing;
    // Another thread may have taken the data since the poll; without MSG_DONTWAIT a blocking
    // socket would then wait past waitMs.
    const ssize_t n = ::recv(fd_, buffer, static_cast<size_t>(max), MSG_DONTWAIT);
    if (kind_ == SocketKind::Udp) {
        // A datagram socket has no end of stream: an empty datagram or an error reported for
        // an earlier datagram leaves it receiving.
        return n > 0 ? static_cast<int>(n) : kNothing;
    }
    if (n > 0)
        return static_cast<int>(n);
    if (n < 0 && isTransient(errno))
        return kNothing;
    return kEnded; // the peer closed the stream, or the connection failed
}

// A transient error such as ENOBUFS gives kFull and leaves lastSendError_ as it was.
int Socket::failedSend(int error) {
    if (isTransient(error))
        return kFull;
    lastSendError_.store(error);
    return kGone;
}

int Socket::send(const char* data, int count) {
    if (shutDown_.load())
        return kGone;
    // May take fewer than count bytes, leaving the rest to the caller. MSG_NOSIGNAL makes a broken
    // stream give EPIPE instead of raising SIGPIPE.
    const ssize_t n = ::send(fd_, data, static_cast<size_t>(count), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0)
        return static_cast<int>(n);
    return failedSend(errno);
}

int Socket::sendTo(const char* data, int count, const Ipv4Endpoint& target) {
    if (shutDown_.load())
        return kGone;
    const sockaddr_in a = toSockaddr(target);
    const ssize_t n = ::sendto(fd_, data, static_cast<size_t>(count), MSG_NOSIGNAL | MSG_DONTWAIT,
                               reinterpret_cast<const sockaddr*>(&a), sizeof a);
    if (n >= 0)
        return static_cast<int>(n);
    return failedSend(errno);
}

bool Socket::peerHasClosed() const {
    // poll reports POLLHUP and POLLERR unasked. Nothing is read here, so waiting data and a
    // pending error stay in place.
    pollfd p{fd_, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

void Socket::shutDown() {
    // The flag is set before the system call, so a receive that the call wakes already sees it.
    // Repeated calls do nothing.
    if (shutDown_.exchange(true))
        return;
    // Also wakes a poll on another thread; on an unconnected datagram socket the call reports
    // that it is not connected but wakes the waiters all the same.
    ::shutdown(fd_, SHUT_RDWR);
}

int openDescriptorCount() {
    std::error_code error;
    // With descriptors 0, 1 and 2 open the folder lists four entries, one of them the iterator's,
    // and the result is 3.
    int count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
         it.increment(error))
        ++count;
    return count - 1; // the iteration's own descriptor
}

} // namespace platform
