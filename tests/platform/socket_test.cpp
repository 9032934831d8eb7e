// The socket service against peers on plain BSD sockets over loopback.

#include "platform/socket.h"

#include <QByteArray>

#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace platform;

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

TEST(DottedAddress, ReadsAndWritesFourFields) {
    // The highest byte is the first field: C0, A8, 01, 0A are 192, 168, 1, 10.
    EXPECT_EQ(dottedAddress(0xC0A8010A), "192.168.1.10");
    EXPECT_EQ(parseDottedAddress(QStringLiteral("192.168.1.10")), 0xC0A8010Au);
    EXPECT_EQ(parseDottedAddress(QStringLiteral("0.0.0.0")), 0u);
    // Bad text must give nullopt and not 0, because 0 is the valid address 0.0.0.0. The list
    // covers too few and too many fields, an empty field, a value above 255, letters and a sign.
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "1..3.4", "256.1.1.1", "a.b.c.d", "1.2.3.-4"})
        EXPECT_EQ(parseDottedAddress(QString::fromLatin1(bad)), std::nullopt) << bad;
}

// A server socket of ours and a client on plain sockets, connected.
struct ConnectedPair : testing::Test {
    // The tests talk through served, the accepted end; server only listens. A peer of -1 means
    // there is nothing to close.
    std::unique_ptr<Socket> server, served;
    int peer = -1;
    void SetUp() override {
        server = Socket::create(SocketKind::Tcp);
        // Port 0 lets the system pick a free port, which is read back below for the client to
        // connect to.
        ASSERT_TRUE(server && server->bind({kLoopback, 0}) && server->listen(5));
        peer = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(server->localEndpoint().port);
        a.sin_addr.s_addr = htonl(kLoopback);
        // The kernel completes the handshake from the listen queue, so this returns before accept
        // is called and one thread is enough.
        ASSERT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        Ipv4Endpoint from;
        served = server->accept(&from);
        ASSERT_TRUE(served);
        EXPECT_EQ(from.address, kLoopback);
    }
    // Tests that close the peer themselves set it to -1, or its number would be closed twice and
    // might by then belong to another descriptor.
    void TearDown() override {
        if (peer >= 0)
            ::close(peer);
    }
};

TEST_F(ConnectedPair, AFullSocketSaysSoAndTakesMoreOnceThePeerReads) {
    const QByteArray piece(65536, 'p');
    qsizetype sent = 0;
    int result = 0;
    // Nobody reads meanwhile, so the buffers of both ends fill up. A send may take only part of a
    // piece, hence the sum of the results; a send that waited for room would hang here.
    while ((result = served->send(piece.constData(), piece.size())) > 0)
        sent += result;
    EXPECT_EQ(result, Socket::kFull);
    QByteArray got(static_cast<qsizetype>(sent), '\0');
    qsizetype read = 0;
    // Reads exactly as many bytes as the sends reported; if fewer had really been queued, recv
    // would wait here.
    while (read < sent) {
        const ssize_t n = ::recv(peer, got.data() + read, static_cast<size_t>(sent - read), 0);
        ASSERT_GT(n, 0);
        read += n;
    }
    EXPECT_GT(served->send("more", 4), 0);
}

TEST_F(ConnectedPair, EverythingSentBeforeTheCloseIsReadThenTheStreamEnds) {
    ASSERT_EQ(::send(peer, "last words", 10, 0), 10);
    ::close(peer);
    peer = -1;
    char buffer[64];
    QByteArray got;
    int n;
    // TCP may deliver the ten bytes in several parts, so they are collected until the end is
    // reported; a wait that brings nothing just goes round again.
    while ((n = served->receive(buffer, sizeof buffer, 1000)) != Socket::kEnded)
        if (n > 0)
            got.append(buffer, n);
    EXPECT_EQ(got, "last words");
    // The peer is gone: a send says so and raises no signal that would end the program.
    int result = 0;
    // The first send after the close can still succeed, because the kernel takes the byte before
    // the peer's refusal comes back. Hence several tries, up to the first negative result.
    for (int i = 0; i < 100 && result >= 0; ++i)
        result = served->send("x", 1);
    EXPECT_EQ(result, Socket::kGone);
}

TEST_F(ConnectedPair, AResetEndsTheStream) {
    // Lingering switched on with a time of zero makes close send a reset instead of an orderly
    // end.
    linger l{1, 0};
    ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(peer);
    peer = -1;
    char buffer[64];
    int n = Socket::kNothing;
    for (int i = 0; i < 100 && n != Socket::kEnded; ++i)
        n = served->receive(buffer, sizeof buffer, 100);
    // The caller sees a reset as the same kEnded that an orderly close gives.
    EXPECT_EQ(n, Socket::kEnded);
}

// A receive that waits on another thread ends when the socket is shut down, for a stream and for
// a datagram socket alike (a plain close would leave a datagram receive waiting).
TEST(Socket, ShuttingDownWakesAWaitingReceive) {
    for (const SocketKind kind : {SocketKind::Udp, SocketKind::Tcp}) {
        std::unique_ptr<Socket> s = Socket::create(kind);
        std::unique_ptr<Socket> server;
        if (kind == SocketKind::Tcp) {
            server = Socket::create(SocketKind::Tcp);
            ASSERT_TRUE(server->bind({kLoopback, 0}) && server->listen(1));
            // The connect may be finished or still pending here, and both will do; nobody sends
            // anything, so the receive below has to wait.
            ASSERT_NE(s->startConnect({kLoopback, server->localEndpoint().port}),
                      ConnectState::Failed);
        } else {
            ASSERT_TRUE(s->bind({kLoopback, 0}));
        }
        std::atomic<int> result{1};
        std::thread reader([&] {
            char buffer[16];
            int n = Socket::kNothing;
            // Going round on kNothing means that only data or an end lets the thread finish; a
            // shutdown reported as kNothing would keep it looping.
            while (n == Socket::kNothing)
                n = s->receive(buffer, sizeof buffer, -1); // no time-out of its own
            result.store(n);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // let it wait
        s->shutDown();
        reader.join(); // a receive that is not woken never returns
        EXPECT_EQ(result.load(), Socket::kEnded);
        // After the shutdown sending is refused as well, even for a datagram with its own
        // destination.
        EXPECT_EQ(s->sendTo("x", 1, {kLoopback, 9}), Socket::kGone);
    }
}

TEST(Socket, DatagramsKeepTheirBoundariesAndAnEmptyOneIsNothing) {
    std::unique_ptr<Socket> a = Socket::create(SocketKind::Udp);
    std::unique_ptr<Socket> b = Socket::create(SocketKind::Udp);
    ASSERT_TRUE(a->bind({kLoopback, 0}) && b->bind({kLoopback, 0}));
    const Ipv4Endpoint to{kLoopback, b->localEndpoint().port};
    EXPECT_EQ(a->sendTo("", 0, to), 0);
    EXPECT_EQ(a->sendTo("one", 3, to), 3);
    EXPECT_EQ(a->sendTo("three", 5, to), 5);
    char buffer[16];
    // The empty datagram takes its turn in the queue and is used up by this call, though the
    // result looks like a wait that brought nothing. The next two calls then give 3 and 5, not 8
    // bytes in one go.
    EXPECT_EQ(b->receive(buffer, sizeof buffer, 1000), Socket::kNothing);
    EXPECT_EQ(b->receive(buffer, sizeof buffer, 1000), 3);
    EXPECT_EQ(b->receive(buffer, sizeof buffer, 1000), 5);
    EXPECT_EQ(QByteArray(buffer, 5), "three");
}

TEST(Socket, AConnectWhereNobodyListensFails) {
    std::unique_ptr<Socket> probe = Socket::create(SocketKind::Tcp);
    // Holding the port without listening keeps others from taking it, so the connect is sure to be
    // refused.
    ASSERT_TRUE(probe->bind({kLoopback, 0}));
    const std::uint16_t port = probe->localEndpoint().port; // bound, never listening
    std::unique_ptr<Socket> s = Socket::create(SocketKind::Tcp);
    ConnectState state = s->startConnect({kLoopback, port});
    // Loopback may refuse at once, and then the loop is skipped; otherwise it polls for about 5
    // seconds at least, 1000 times 5 ms.
    for (int i = 0; i < 1000 && state == ConnectState::Pending; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        state = s->connectState();
    }
    EXPECT_EQ(state, ConnectState::Failed);
}

TEST(Socket, DescriptorsAreGivenBackWhenSocketsGo) {
    // The count is compared before and after, so nothing else may open or close descriptors during
    // this test.
    const int before = openDescriptorCount();
    {
        std::unique_ptr<Socket> s = Socket::create(SocketKind::Tcp);
        EXPECT_EQ(openDescriptorCount(), before + 1);
        // If the number were given back here, a newly opened descriptor could get it while a
        // receive on another thread was still using it.
        s->shutDown();
        EXPECT_EQ(openDescriptorCount(), before + 1); // the number stays held until the end
    }
    EXPECT_EQ(openDescriptorCount(), before);
}

} // namespace
