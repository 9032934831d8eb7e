#pragma once
// IPv4 TCP and UDP sockets as the terminal's network side uses them: thin wrappers over BSD
// sockets. A Socket owns its descriptor and closes it when it is destroyed; shutDown() ends every
// call on it at once (a receive that waits on another thread wakes, later sends fail) without
// giving the descriptor number back, so another thread that still holds the socket can never
// reach a socket that was opened later under the same number.

#include "platform/system_error.h"
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

// An IPv4 socket address; address and port in host byte order.
struct Ipv4Endpoint {
    std::uint32_t address = 0; // 0: any local address
    std::uint16_t port = 0;    // 0: the system chooses (binding)
    bool operator==(const Ipv4Endpoint&) const = default;
};

// "a.b.c.d" of an address in host byte order.
QString dottedAddress(std::uint32_t address);
// The dotted text read as an address in host byte order; nullopt when it is not one.
std::optional<std::uint32_t> parseDottedAddress(const QString& text);

enum class SocketKind { Tcp, Udp };

enum class ConnectState { Connected, Pending, Failed };

class Socket {
public:
    // A new IPv4 stream (TCP) or datagram (UDP) socket, or nullptr when the system refuses.
    static std::unique_ptr<Socket> create(SocketKind kind);
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // The descriptor, as socket events name it.
    int descriptor() const { return fd_; }
    SocketKind kind() const { return kind_; }

    bool bind(const Ipv4Endpoint& local);
    bool listen(int backlog);
    // The next waiting client as a non-blocking socket, with its address; nullptr when none
    // could be accepted (nothingWaiting tells that no client was waiting at all).
    std::unique_ptr<Socket> accept(Ipv4Endpoint* peer, bool* nothingWaiting = nullptr);
    // Starts a connection without waiting for it (the socket becomes non-blocking).
    ConnectState startConnect(const Ipv4Endpoint& target);
    // How a started connection stands now, without waiting.
    ConnectState connectState() const;
    bool setNonBlocking(bool on);
    // The address the socket is bound to.
    Ipv4Endpoint localEndpoint() const;
    // Enables sending to broadcast addresses (UDP).
    bool setBroadcast(bool on);

    // What a receive call gives.
    enum : int {
        kNothing = 0, // nothing arrived within the wait (or an empty datagram)
        kEnded = -1,  // a stream's peer closed it, the connection failed, or shutDown()
    };
    // Waits at most waitMs (-1: without end) for data and reads what has arrived, up to max bytes:
    // the count, or kNothing, or kEnded.
    int receive(char* buffer, int max, int waitMs);

    // What a send call gives besides a count of bytes taken.
    enum : int {
        kFull = 0,  // the system cannot take more now; try again later
        kGone = -1, // the socket cannot send any more (closed, reset, shut down, refused)
    };
    // Sends on a connected stream without waiting: the bytes taken, kFull or kGone. A peer that
    // is gone never raises a signal.
    int send(const char* data, int count);
    // One datagram to target, without waiting for room: count, kFull or kGone.
    int sendTo(const char* data, int count, const Ipv4Endpoint& target);

    // The system's error number of the last send or sendTo that gave kGone on a socket that was
    // not shut down (0 when none did): why the send can never succeed.
    int lastSendError() const { return lastSendError_.load(); }

    // Whether a stream's peer has closed its side (or the connection failed), without waiting;
    // what it sent before may still wait to be read.
    bool peerHasClosed() const;

    // Ends the connection in both directions and wakes every call on the socket; the
    // descriptor stays held until the socket is destroyed.
    void shutDown();
    bool isShutDown() const { return shutDown_.load(); }

private:
    Socket(int fd, SocketKind kind) : fd_(fd), kind_(kind) {}
    int failedSend(int error); // kFull, or kGone with the error kept
    int fd_;
    SocketKind kind_;
    std::atomic<bool> shutDown_{false};
    std::atomic<int> lastSendError_{0};
};

// How many descriptors the process holds open now (for leak checks).
int openDescriptorCount();

} // namespace platform
