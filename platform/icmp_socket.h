#pragma once
// An IPv4 ICMP endpoint for echo requests. The raw socket is taken where the program has the
// right to it; where it does not, the ICMP datagram socket that the system grants to ordinary
// users in a configured set of groups. The two hand replies back in different forms:
//
//   raw       every ICMP datagram that reaches the host (our own echo requests on loopback and
//             other programs' replies included), with the IPv4 header in front;
//   datagram  only the replies to this socket's identifier, without the IPv4 header; the
//             system writes the identifier into every request itself.
//
// A receive waits at most the time it is given and can be cut short from another thread.

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

enum class IcmpSocketKind { Raw, Datagram };

class IcmpSocket;

struct IcmpOpenResult {
    std::unique_ptr<IcmpSocket> socket; // nullptr when neither could be opened
    // When neither could be opened: whether the system refused for want of the right (as
    // opposed to another failure), and the user's way to get that right on this system.
    bool notPermitted = false;
    int errorCode = 0;
    QString remedy;
};

class IcmpSocket {
public:
    enum class Status { Datagram, TimedOut, Interrupted, Failed };
    struct Received {
        Status status = Status::Failed;
        std::size_t size = 0;
        std::uint32_t source = 0; // IPv4 address of the sender, host byte order
    };

    // The raw socket, else the datagram socket.
    static IcmpOpenResult open();

    ~IcmpSocket();
    IcmpSocket(const IcmpSocket&) = delete;
    IcmpSocket& operator=(const IcmpSocket&) = delete;

    IcmpSocketKind kind() const { return kind_; }
    // Datagram socket: the two identifier bytes that the system puts into every request and
    // that its replies carry (offsets 4 and 5 of the ICMP message).
    std::array<std::uint8_t, 2> systemIdentifier() const { return identifier_; }

    // Sends one ICMP message to destination (host byte order). False when the system refused.
    bool sendTo(std::uint32_t destination, const std::uint8_t* data, std::size_t size);
    // Waits up to timeoutMs for one datagram and copies at most capacity bytes of it.
    Received receive(std::uint8_t* buffer, std::size_t capacity, unsigned timeoutMs);
    // From any thread while the socket lives: the receive that waits now, and every later one,
    // returns Interrupted at once.
    void interrupt();

private:
    IcmpSocket(int fd, int wakeFd, IcmpSocketKind kind, std::array<std::uint8_t, 2> identifier)
        : fd_(fd), wakeFd_(wakeFd), kind_(kind), identifier_(identifier) {}

    int fd_;
    int wakeFd_;
    IcmpSocketKind kind_;
    std::array<std::uint8_t, 2> identifier_;
};

} // namespace platform
