#pragma once
// A TCP stream to a host named by address or name (IPv4 or IPv6), for the tools that reach a
// module through a gateway, and a listening endpoint for the simulated module. The connect is
// bounded: the name is resolved once (its resolution inside the bound), each address is tried
// in turn, and the whole attempt gives up after the time it was given. Neither side ever raises a
// signal when the peer is gone.

#include <QString>

#include <cstdint>
#include <memory>

namespace platform {

class TcpConnection {
public:
    enum class Failure {
        None,
        Unresolved,       // the name does not resolve (or is no address)
        Refused,          // the host answered, but nothing listens on the port
        Unreachable,      // no route to the host or its network
        TimedOut,         // no answer within the time given
        UnresolvedInTime, // the name server gave no answer within the time given
        Interrupted,      // Ctrl+C or SIGTERM while connecting
        Other,
    };
    struct Attempt {
        std::unique_ptr<TcpConnection> connection; // set when Failure::None
        Failure failure = Failure::Other;
        QString detail; // the system's words for the failure
    };
    static Attempt connect(const QString& host, std::uint16_t port, int timeoutMs);

    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    enum : int {
        kNothing = 0, // nothing arrived within the wait
        kEnded = -1,  // the peer closed the stream or the connection failed
    };
    // Waits at most waitMs for data and reads what has arrived, up to max bytes: the count,
    // kNothing or kEnded. A signal ends the wait early with kNothing.
    int receive(char* buffer, int max, int waitMs);
    // Sends every byte, waiting at most timeoutMs for room; false when the connection is gone
    // or the time ran out.
    bool sendAll(const char* data, int count, int timeoutMs);
    // Whether the peer closed its side or the connection failed, without waiting.
    bool peerHasClosed() const;
    // Ends the connection in both directions and wakes a receive on another thread.
    void shutDown();

private:
    friend class TcpListener;
    explicit TcpConnection(int fd) : fd_(fd) {}
    int fd_;
};

// A listening TCP endpoint on an IPv4 address ("127.0.0.1"); port 0 lets the system choose.
class TcpListener {
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // False with the system's words in error() when the address is not one or is taken.
    bool listen(const QString& address, std::uint16_t port);
    std::uint16_t port() const; // the port it listens on
    QString error() const { return error_; }
    // The next client, waiting at most waitMs; nullptr when none came.
    std::unique_ptr<TcpConnection> accept(int waitMs);

private:
    int fd_ = -1;
    QString error_;
};

} // namespace platform
