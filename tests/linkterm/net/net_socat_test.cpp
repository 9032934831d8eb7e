// The three roles against socat, a peer that nobody here wrote; and nothing lost in either
// direction.

#include "net_fixture.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <thread>

namespace nettest {
namespace {

using namespace linkterm;

// Runs the TCP server, TCP client and UDP roles against socat child processes on the loopback
// address. Each test makes the receiving side ready first, by listening or by waiting until socat
// has bound its port, and only then starts the other side. The short tests compare text in both
// directions, and the TCP ones also the status after the peer leaves. The last two move bulk data,
// one checked by its byte count and the other by a hash of the received file.
struct SocatTest : NetChannelTest {
    QTemporaryDir dir;
    // Held by pointer so that the references socat() returns stay valid when the vector grows; the
    // UDP test starts a second process while holding the first. Being declared after the folder,
    // the processes are destroyed before it is removed.
    std::vector<std::unique_ptr<QProcess>> peers;

    void SetUp() override {
        // The skip returns before the base SetUp, yet GoogleTest still calls TearDown. The base
        // TearDown must therefore cope with a SetUp that did not run.
        if (socatPath().isEmpty())
            GTEST_SKIP() << "socat is not installed";
        NetChannelTest::SetUp();
    }
    void TearDown() override {
        for (auto& p : peers) {
            p->kill();
            p->waitForFinished(5000);
        }
        NetChannelTest::TearDown();
    }
    QProcess& socat(const QStringList& args) {
        peers.push_back(std::make_unique<QProcess>());
        QProcess& p = *peers.back();
        p.start(socatPath(), args);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
        // return a reference.
        EXPECT_TRUE(p.waitForStarted(5000));
        return p;
    }
    // Random bytes (every value) in a file of the test's folder.
    QString randomFile(const QString& name, qsizetype size, QByteArray* contents = nullptr) {
        QByteArray bytes(size, '\0');
        // A fixed seed gives the same bytes in each run, so a failure can be repeated.
        QRandomGenerator gen(42);
        // Fills whole 32-bit words: with a size that is no multiple of 4, the last one to three
        // bytes would stay zero. Both sizes used here divide by 4.
        gen.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        if (contents)
            *contents = bytes;
        // Leaving the function closes the file and flushes its buffer, so socat can then read it
        // whole.
        return f.fileName();
    }
    QByteArray stdoutUntil(QProcess& p, qsizetype count) {
        QByteArray out;
        // Output can arrive in parts, so each poll appends what is there. On a timeout the short
        // result is returned, and the caller's comparison reports it.
        waitFor([&] {
            out.append(p.readAllStandardOutput());
            return out.size() >= count;
        });
        return out;
    }
};

TEST_F(SocatTest, TheServerTalksWithASocatClient) {
    const std::uint16_t port = listenAsServer();
    QProcess& peer = socat({QStringLiteral("-"), QStringLiteral("TCP:127.0.0.1:%1").arg(port)});
    peer.write("from socat\n");
    ASSERT_TRUE(waitFor([&] { return receiveArea().bytes() == "from socat\n"; }));
    SetControlText(1019, QStringLiteral("from the terminal"));
    click(1024);
    EXPECT_EQ(stdoutUntil(peer, 17), "from the terminal");
    peer.closeWriteChannel(); // socat ends its connection
    EXPECT_TRUE(waitFor([&] { return status() == "客户端断开连接，服务器监听中..."; }));
}

TEST_F(SocatTest, TheClientTalksWithASocatServer) {
    const std::uint16_t port = freePort();
    QProcess& peer = socat(
        {QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port), QStringLiteral("-")});
    // Starting the process does not mean that it listens yet; a connection tried too early would
    // be refused.
    ASSERT_TRUE(waitFor([&] { return boundOn(port); }));
    chooseProtocol(kTcpClient);
    setTarget(QStringLiteral("127.0.0.1"), port);
    click(kNetOpenButton);
    ASSERT_TRUE(NetIsActive()) << boxes.texts().size();
    peer.write("hello client");
    ASSERT_TRUE(waitFor([&] { return receiveArea().bytes() == "hello client"; }));
    SetControlText(1019, QStringLiteral("hello server"));
    click(1024);
    EXPECT_EQ(stdoutUntil(peer, 12), "hello server");
    peer.closeWriteChannel();
    EXPECT_TRUE(waitFor([&] { return status() == "网络状态：服务器已断开连接"; }));
    // When its peer leaves, the client role ends and offers to connect again, whereas the server
    // above goes on listening.
    EXPECT_EQ(text(kNetOpenButton), "连接");
}

TEST_F(SocatTest, TheUdpEndpointTalksWithSocat) {
    const std::uint16_t local = freePort(SOCK_DGRAM);
    const std::uint16_t remote = freePort(SOCK_DGRAM);
    QProcess& receiver =
        socat({QStringLiteral("-u"), QStringLiteral("UDP-RECV:%1,bind=127.0.0.1").arg(remote),
               QStringLiteral("-")});
    // UDP gives no sign of a missing receiver that the test could rely on: a datagram sent before
    // socat has bound would simply be lost.
    ASSERT_TRUE(waitFor([&] { return boundOn(remote, true); }));
    chooseProtocol(kUdp);
    SetControlText(kLocalPortEdit, QString::number(local));
    setTarget(QStringLiteral("127.0.0.1"), remote);
    click(kNetOpenButton);
    ASSERT_TRUE(NetIsActive()) << boxes.texts().size();
    SetControlText(1019, QStringLiteral("datagram"));
    click(1024);
    EXPECT_EQ(stdoutUntil(receiver, 8), "datagram");

    // A second, one-way process. It sends from a port other than the target set above, and the
    // endpoint must accept its datagram all the same.
    QProcess& sender = socat({QStringLiteral("-u"), QStringLiteral("-"),
                              QStringLiteral("UDP-SENDTO:127.0.0.1:%1").arg(local)});
    sender.write("to the endpoint");
    sender.closeWriteChannel();
    EXPECT_TRUE(waitFor([&] { return receiveArea().bytes() == "to the endpoint"; }));
}

// 100 MB sent by socat, which then closes: every byte is counted before the socket goes.
TEST_F(SocatTest, AHundredMegabytesInAreAllCountedBeforeTheCloseIsShown) {
    constexpr qsizetype kSize = 100 * 1000 * 1000;
    const QString file = randomFile(QStringLiteral("in.bin"), kSize);
    const std::uint16_t port = listenAsServer();
    click(1061); // "停止显示": this is about the count, the area's limit is another matter
    socat({QStringLiteral("-u"), QStringLiteral("OPEN:%1").arg(file),
           QStringLiteral("TCP:127.0.0.1:%1").arg(port)});
    ASSERT_TRUE(waitFor([&] { return status() == "客户端断开连接，服务器监听中..."; }, 240000))
        << NetRecvCount().value();
    // Compared at once, without waiting: the status was seen first, so a count still growing after
    // it would fail here. The size fits in 32 bits, so the cast loses nothing.
    EXPECT_EQ(NetRecvCount().value(), static_cast<std::uint32_t>(kSize));
    EXPECT_EQ(text(1075), QString::number(kSize));
}

// A megabyte sent by the terminal's send path arrives at socat byte for byte: thousands of
// paced pieces, the last one short (the size is no multiple of the piece).
TEST_F(SocatTest, AMegabyteOutArrivesByteForByte) {
    constexpr qsizetype kSize = 1000 * 1000;
    static_assert(kSize % kNetPieceSize != 0);
    QByteArray data;
    randomFile(QStringLiteral("source.bin"), kSize, &data);
    const QString out = dir.filePath(QStringLiteral("out.bin"));
    const std::uint16_t port = freePort();
    QProcess& peer = socat({QStringLiteral("-u"),
                            QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port),
                            QStringLiteral("CREATE:%1").arg(out)});
    ASSERT_TRUE(waitFor([&] { return boundOn(port); }));
    chooseProtocol(kTcpClient);
    setTarget(QStringLiteral("127.0.0.1"), port);
    click(kNetOpenButton);
    ASSERT_TRUE(NetIsActive());

    // The sender thread's work, on a thread of its own as the sender runs it.
    SendRun run;
    std::atomic<bool> done{false};
    // A plain variable is enough: the thread writes it before setting the flag, and it is read
    // here only after the join.
    qsizetype sent = 0;
    std::thread sender([&] {
        sent = SendOnNetwork(*NetDataSocket(), false, {}, {data, false, {}}, run);
        done.store(true);
    });
    const bool finished = waitFor([&] { return done.load(); }, 400000);
    // On a timeout the run is told to stop before the join, which would otherwise wait for the
    // rest of the send. The assertion comes after the join, because returning with a joinable
    // std::thread would end the whole program.
    if (!finished)
        run.stop();
    sender.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(sent, kSize);
    EXPECT_TRUE(waitFor([&] { return text(1076) == QString::number(kSize); }));
    click(kNetOpenButton); // the close ends socat's stream
    // The file is complete only once socat has exited, so it is not opened before.
    ASSERT_TRUE(peer.waitForFinished(20000));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Comparing hashes keeps a failure message short, where the raw arrays would print up to a
    // megabyte each.
    EXPECT_EQ(sha256Hex(f.readAll()), sha256Hex(data));
}

} // namespace
} // namespace nettest
