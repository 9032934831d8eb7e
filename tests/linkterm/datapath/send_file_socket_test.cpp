// Sending a file in pieces over real loopback sockets: a TCP socket that is full takes nothing
// (or part of a piece) and the piece must still go out whole and in order; UDP keeps one
// datagram per piece.

#include "linkterm/datapath/send_file.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace linkterm {
namespace {

// Port 0 lets the system pick a free port when the address is bound; portOf then tells which one
// it was.
sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

std::uint16_t portOf(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

// Bound to a free loopback port. The buffer sizes are set before the socket listens or connects,
// as an accepted socket takes them over from its listener; 0 keeps the system's defaults.
int boundSocket(int type, int bufferBytes = 0) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (bufferBytes > 0) {
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bufferBytes, sizeof bufferBytes);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
    }
    const sockaddr_in a = loopback(0);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    return fd;
}

struct SocketFileTest : testing::Test {
    QTemporaryDir dir;
    SendRun run;

    platform::DataFile fileWith(const QByteArray& content) {
        const QString path = dir.filePath("file.bin");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        // Closing writes out what QFile still buffers, so the file is complete before it is opened
        // for reading.
        f.close();
        return platform::DataFile::openForReading(path);
    }
    // The last callback really sleeps, which gives the reader thread time to make room in a full
    // socket.
    static SendPlan plan(int chunk) {
        return SendPlan{
            chunk, [](std::uint32_t) {},
            [](unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }};
    }
};

// The fixed seed gives the same bytes in every run. fillRange writes whole 32-bit words, so size
// must be a multiple of 4, or the last bytes stay uninitialized.
QByteArray randomBytes(qsizetype size) {
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator(13).fillRange(reinterpret_cast<quint32*>(b.data()), size / 4);
    return b;
}

TEST_F(SocketFileTest, AFullTcpSocketHoldsThePieceBackAndNothingIsLost) {
    // Small buffers on both ends, far below the 256 KiB sent, make the socket fill up while the
    // peer is not reading.
    const int listener = boundSocket(SOCK_STREAM, 4096);
    ASSERT_EQ(::listen(listener, 1), 0);
    const int sender = boundSocket(SOCK_STREAM, 4096);
    const sockaddr_in to = loopback(portOf(listener));
    ASSERT_EQ(::connect(sender, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    // The system completes the connection from the listen queue, so connect and accept can run one
    // after the other on this thread.
    const int receiver = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(receiver, 0);

    const QByteArray content = randomBytes(256 * 1024);
    platform::DataFile file = fileWith(content);
    std::atomic<int> fullSeen{0};
    int partial = 0;
    // Returns what the socket took: 0 when it is full, less than n for part of a piece, -1 for a
    // real error. MSG_DONTWAIT makes a full socket report EAGAIN instead of blocking, and
    // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
    const WriteCall write = [&](const char* d, int n) {
        const ssize_t sent = ::send(sender, d, static_cast<size_t>(n), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            fullSeen.fetch_add(1);
            return 0;
        }
        if (sent > 0 && sent < n)
            ++partial;
        return sent < 0 ? -1 : static_cast<int>(sent);
    };
    // The peer reads nothing until the socket has been full, then a little at a time.
    QByteArray got;
    std::thread reader([&] {
        while (fullSeen.load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // 700 is no multiple of the 128 byte pieces, so the reads do not line up with them.
        char buffer[700];
        while (got.size() < content.size()) {
            pollfd p{receiver, POLLIN, 0};
            // The timeout ends the thread if bytes go missing; otherwise the join below would
            // hang.
            if (::poll(&p, 1, 20000) <= 0)
                break;
            const ssize_t n = ::recv(receiver, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            got.append(buffer, n);
        }
    });
    EXPECT_EQ(SendFileInPieces(file, write, plan(128), run), content.size());
    // got belongs to the reader thread until this join and has no lock, so it is only compared
    // afterwards.
    reader.join();
    EXPECT_GT(fullSeen.load(), 0);
    EXPECT_EQ(got.size(), content.size());
    // Whether a write is split is up to the system, so the count is only reported. EXPECT_TRUE
    // keeps 256 KiB of bytes out of a failure message.
    EXPECT_TRUE(got == content) << "partial writes: " << partial;
    for (int fd : {receiver, sender, listener})
        ::close(fd);
}

TEST_F(SocketFileTest, UdpCarriesEachPieceAsOneDatagram) {
    const int receiver = boundSocket(SOCK_DGRAM);
    const int sender = boundSocket(SOCK_DGRAM);
    const sockaddr_in to = loopback(portOf(receiver));
    const QByteArray content = randomBytes(1000);
    platform::DataFile file = fileWith(content);
    const WriteCall write = [&](const char* d, int n) {
        return static_cast<int>(::sendto(sender, d, static_cast<size_t>(n), 0,
                                         reinterpret_cast<const sockaddr*>(&to), sizeof to));
    };
    // Everything is sent before the first receive; the datagrams wait in the receiver's buffer.
    EXPECT_EQ(SendFileInPieces(file, write, plan(128), run), 1000);
    std::vector<qsizetype> sizes;
    QByteArray joined;
    char buffer[2048];
    pollfd p{receiver, POLLIN, 0};
    while (::poll(&p, 1, 1000) > 0) {
        // One recv returns at most one datagram, so n is the size of a piece as it was sent.
        const ssize_t n = ::recv(receiver, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        sizes.push_back(n);
        joined.append(buffer, n);
        // Stops as soon as all bytes are in, without sitting out the one second poll.
        if (joined.size() >= content.size())
            break;
    }
    // 1000 bytes are seven pieces of 128 (896) and a last one of 104.
    EXPECT_EQ(sizes, (std::vector<qsizetype>{128, 128, 128, 128, 128, 128, 128, 104}));
    EXPECT_EQ(joined, content);
    ::close(sender);
    ::close(receiver);
}

} // namespace
} // namespace linkterm
