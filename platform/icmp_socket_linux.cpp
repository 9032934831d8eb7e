/*
 * Opens an ICMP endpoint, sends messages through it and waits for what comes back. open() tries a
 * raw socket, then a datagram socket that must be bound before its identifier is known; either way
 * the object owns that socket and an eventfd. receive() polls both descriptors, and interrupt()
 * writes to the eventfd, which is not read back, so one interrupt ends the object's receiving for
 * good.
 */
#include "platform/icmp_socket.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

bool refusedForWantOfRight(int error) {
    return error == EPERM || error == EACCES;
}

// The ICMP datagram socket gets its identifier when it is bound; binding to port 0 lets the
// system choose a free one, which getsockname then tells.
bool bindDatagramSocket(int fd, std::array<std::uint8_t, 2>& identifier) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = 0;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return false;
    socklen_t length = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return false;
    // The port stands in network byte order, exactly as the identifier travels.
    std::memcpy(identifier.data(), &local.sin_port, 2);
    return true;
}

} // namespace

IcmpOpenResult IcmpSocket::open() {
    IcmpOpenResult result;
    // Made first, since either kind of socket is handed to the constructor together with it.
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        result.errorCode = errno;
        return result;
    }
    int fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        result.socket.reset(new IcmpSocket(fd, wakeFd, IcmpSocketKind::Raw, {0, 0}));
        return result;
    }
    // Kept now because the second attempt can overwrite errno.
    const int rawError = errno;
    fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    std::array<std::uint8_t, 2> identifier{};
    if (fd >= 0 && bindDatagramSocket(fd, identifier)) {
        result.socket.reset(new IcmpSocket(fd, wakeFd, IcmpSocketKind::Datagram, identifier));
        return result;
    }
    // Covers a failed socket() as well as a failed bind or getsockname, and is read before close()
    // can change errno.
    const int datagramError = errno;
    if (fd >= 0)
        close(fd);
    close(wakeFd);
    // Both refusals must concern rights: EPERM and then EACCES gives notPermitted with EPERM,
    // while EPERM and then EPROTONOSUPPORT reports the latter as another failure.
    result.notPermitted = refusedForWantOfRight(rawError) && refusedForWantOfRight(datagramError);
    result.errorCode = result.notPermitted ? rawError : datagramError;
    result.remedy = QStringLiteral("以 root 身份运行，或授予程序 CAP_NET_RAW 权限，或将用户所在的组"
                                   "加入 net.ipv4.ping_group_range");
    return result;
}

IcmpSocket::~IcmpSocket() {
    close(fd_);
    close(wakeFd_);
}

bool IcmpSocket::sendTo(std::uint32_t destination, const std::uint8_t* data, std::size_t size) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(destination);
    to.sin_port = 0;
    ssize_t sent;
    do {
        sent = sendto(fd_, data, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(size);
}

IcmpSocket::Received IcmpSocket::receive(std::uint8_t* buffer, std::size_t capacity,
                                         unsigned timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Rounded up: with 0.4 ms left, a truncated wait would be 0 and poll would spin until the
        // deadline.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd waits[2] = {{wakeFd_, POLLIN, 0}, {fd_, POLLIN, 0}};
        const int ready = poll(waits, 2, static_cast<int>(left > 0 ? left : 0));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return {Status::Failed};
        // The wake count is left standing, so that every later receive is cut short too.
        if (waits[0].revents & POLLIN)
            return {Status::Interrupted};
        if (ready == 0)
            return {Status::TimedOut};
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // poll can announce a datagram that the system then drops, as for a bad checksum; a
        // blocking call would then wait past the deadline and miss interrupt().
        const ssize_t n = recvfrom(fd_, buffer, capacity, MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n >= 0)
            return {Status::Datagram, static_cast<std::size_t>(n), ntohl(from.sin_addr.s_addr)};
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return {Status::Failed};
        // Nothing was there after all, so the loop waits again for the time that is left.
        if (Clock::now() >= deadline)
            return {Status::TimedOut};
    }
}

void IcmpSocket::interrupt() {
    const std::uint64_t one = 1;
    // Repeated calls add to the counter; were it full, the write would fail but the descriptor
    // would be readable already, so the result is not needed.
    [[maybe_unused]] const ssize_t r = write(wakeFd_, &one, sizeof one);
}

} // namespace platform
