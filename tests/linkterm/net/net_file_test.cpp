// "保存至文件" and "发送文件" on the network side: a socat stream captured whole, files sent
// over TCP and UDP.

#include "net_fixture.h"

#include "linkterm/channels/file_commands.h"
#include "linkterm/datapath/capture_file.h"
#include "linkterm/datapath/send_file.h"
#include "platform/file_dialog.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <thread>

namespace nettest {
namespace {

using namespace linkterm;

// A failed open ends only this helper, because ASSERT_TRUE returns from the function it stands in;
// the calling test runs on with the failure recorded.
void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The same seed gives the same bytes, so a failure can be repeated. The generator fills whole
// 32-bit words, so size must be a multiple of 4: a remainder would stay uninitialized.
QByteArray randomBytes(qsizetype size, quint32 seed) {
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    gen.fillRange(reinterpret_cast<quint32*>(b.data()), size / 4);
    return b;
}

// The SHA-256 of a file, read in pieces; with hex the file holds "%02X " text, which is decoded
// first (and must have exactly that layout).
QByteArray fileSha256(const QString& path, bool hex) {
    QFile f(path);
    // Neither this text nor the other one in angle brackets can equal a hexadecimal digest, so the
    // caller's comparison fails and prints the reason.
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (;;) {
        // The piece length is a multiple of 3, so no "XX " group is split between two reads. A
        // lost or extra character shifts the groups, and a piece then no longer ends in a space.
        const QByteArray piece = f.read(3 * 65536);
        if (piece.isEmpty())
            break;
        if (hex && (piece.size() % 3 != 0 || piece.at(piece.size() - 1) != ' '))
            return "<not hexadecimal pairs>";
        // fromHex skips the spaces, so each group of three characters gives back one byte.
        hash.addData(hex ? QByteArray::fromHex(piece) : piece);
    }
    return hash.result().toHex();
}

struct NetFileTest : NetChannelTest {
    platform::FileDialogRecorder fileDialogs;
    QTemporaryDir dir;

    void SetUp() override {
        NetChannelTest::SetUp();
        // Has to follow the base SetUp, which clears the dispatch table and would drop these
        // commands again.
        RegisterFileCommands();
    }
    void TearDown() override {
        // The base goes first: it shuts the sender down and closes the network before the two file
        // objects are touched.
        NetChannelTest::TearDown();
        NetCaptureFile().empty();
        NetSendFile().empty();
    }
    void chooseSendFile(const QByteArray& content) {
        const QString path = dir.filePath(QStringLiteral("发送.bin"));
        writeFile(path, content);
        // The dialog's answer is scripted before the click, since the click is what asks for a
        // path.
        fileDialogs.script({path});
        click(1041);
        ASSERT_TRUE(IsControlChecked(1041));
    }
};

// 100 MB from socat, captured as bytes and as hexadecimal text: the file's hash is the
// source's.
TEST_F(NetFileTest, NothingIsLostCapturingAHundredMegabytesFromSocat) {
    if (socatPath().isEmpty())
        GTEST_SKIP() << "socat is not installed";
    const qint64 size = 100 * 1000 * 1000;
    const QString source = dir.filePath("source.bin");
    QCryptographicHash sourceHash(QCryptographicHash::Sha256);
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (qint64 done = 0; done < size; done += 1000000) {
            // Seeding with the offset makes the pieces differ, so a lost, repeated or swapped
            // piece changes the hash.
            const QByteArray piece = randomBytes(1000000, static_cast<quint32>(done));
            sourceHash.addData(piece);
            f.write(piece);
        }
    }
    const std::uint16_t port = listenAsServer();
    for (bool hex : {false, true}) {
        SCOPED_TRACE(hex ? "hexadecimal" : "text");
        // The mode is set before the capture starts, because box 1060 is disabled while it runs.
        SetControlChecked(1060, hex);
        // Without the reset, the second pass would start at 100,000,000 and its wait for the count
        // would end at once.
        ResetNetCounters();
        const QString capture = dir.filePath(QStringLiteral("网络记录.txt"));
        fileDialogs.script({capture});
        click(1145);
        for (int id : {1018, 1060, 1043, 1061})
            EXPECT_FALSE(enabled(id)) << id;
        QProcess socat;
        socat.start(socatPath(), {QStringLiteral("-u"), QStringLiteral("OPEN:") + source,
                                  QStringLiteral("TCP:127.0.0.1:%1").arg(port)});
        ASSERT_TRUE(socat.waitForStarted());
        ASSERT_TRUE(waitFor([&] { return NetRecvCount().value() >= size; }, 300000))
            << NetRecvCount().value();
        ASSERT_TRUE(waitFor([&] { return socat.state() == QProcess::NotRunning; }));
        // The second click ends the capture, so that the size and hash below are taken from a
        // finished file.
        click(1145);
        // Hexadecimal text takes three characters a byte, so 300,000,000 in the second pass. Both
        // passes use one path, so the exact size also shows that the first capture was replaced,
        // not appended to.
        EXPECT_EQ(QFileInfo(capture).size(), (hex ? 3 : 1) * size);
        EXPECT_EQ(fileSha256(capture, hex), sourceHash.result().toHex());
        EXPECT_TRUE(waitFor([&] { return text(1075) == QString::number(size); }));
        EXPECT_EQ(receiveArea().length(), 0);
    }
    EXPECT_TRUE(boxes.texts().empty());
}

struct ServedFileTest : NetFileTest {
    TcpPeer client;
    void SetUp() override {
        NetFileTest::SetUp();
        ASSERT_TRUE(client.connectTo(listenAsServer()));
        ASSERT_TRUE(waitFor([&] { return NetDataSocket() != nullptr; }));
    }
};

TEST_F(ServedFileTest, AFileGoesOutWholeOnceOrAgainAfterEveryInterval) {
    const QByteArray content = randomBytes(1000, 1);
    chooseSendFile(content);
    EXPECT_EQ(text(1019), dir.filePath(QStringLiteral("发送.bin")));
    for (int id : {1019, 1052, 1068})
        EXPECT_FALSE(enabled(id)) << id;
    click(1024);
    EXPECT_EQ(client.receive(1000), content);
    ASSERT_TRUE(waitFor([&] { return !NetSending(); }));
    EXPECT_TRUE(waitFor([&] { return text(1076) == "1000"; }));

    SetControlText(1069, QStringLiteral("20"));
    click(1053); // "循环发送"
    click(1024);
    EXPECT_FALSE(enabled(1041));
    // The file repeats until it is stopped, so more than three copies may have arrived; only the
    // first 3000 bytes are compared.
    EXPECT_EQ(client.receive(3000).left(3000), content.repeated(3));
    click(1024);
    // Checked without a wait: the click that stops the loop must release the box before it
    // returns.
    EXPECT_TRUE(enabled(1041));

    click(1041);
    EXPECT_EQ(text(1019), QString());
    for (int id : {1019, 1052, 1068})
        EXPECT_TRUE(enabled(id)) << id;
    EXPECT_TRUE(boxes.texts().empty());
}

// The peer reads nothing until the socket is full, then a little at a time through a small
// window: what the socket could not take must be sent later, not dropped. Both ends' buffers
// are small, so that a quarter of a megabyte is many times what they hold.
TEST_F(NetFileTest, AFileReachesAPeerThatReadsSlowlyWholeAndInOrder) {
    const std::uint16_t port = listenAsServer();
    TcpPeer slow;
    // Made by hand instead of with connectTo, because the receive buffer has to be small before
    // the handshake, where the window scaling is agreed. TcpPeer still closes the descriptor.
    slow.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 2048;
    ::setsockopt(slow.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    const sockaddr_in a = loopback(port);
    ASSERT_EQ(::connect(slow.fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
    ASSERT_TRUE(waitFor([&] { return NetDataSocket() != nullptr; }));
    // The terminal's end exists only once the client is accepted, hence the wait above.
    ASSERT_EQ(
        ::setsockopt(NetDataSocket()->descriptor(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small),
        0);

    const QByteArray content = randomBytes(256 * 1024, 2);
    chooseSendFile(content);
    click(1024);
    // Nothing is read until the count stops rising, short of the file's end: the socket is full.
    std::uint32_t before = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            const std::uint32_t now = NetSentCount().value();
            // Two equal samples, 100 ms apart, mean that sending has stalled: 0, 9000, 9000 ends
            // the wait at the third. Zero is excluded, or the wait could end before the first byte
            // went out.
            const bool still = now > 0 && now == before;
            before = now;
            QTest::qWait(100);
            return still;
        },
        60000));
    ASSERT_LT(before, content.size());
    QByteArray got;
    // Reading happens on a thread of its own while this one runs the window's loop. The buffer got
    // belongs to that thread until join, and is looked at only afterwards.
    std::thread reader([&] {
        char buffer[1500];
        while (got.size() < content.size()) {
            pollfd p{slow.fd, POLLIN, 0};
            // A bound on silence: if bytes were dropped, the reader gives up after 20 seconds and
            // the size check fails, instead of join hanging.
            if (::poll(&p, 1, 20000) <= 0)
                break;
            const ssize_t n = ::recv(slow.fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            got.append(buffer, n);
            ::usleep(2000);
        }
    });
    ASSERT_TRUE(waitFor([&] { return !NetSending(); }, 120000));
    reader.join();
    EXPECT_EQ(got.size(), content.size());
    EXPECT_EQ(sha256Hex(got), sha256Hex(content));
    EXPECT_TRUE(waitFor([&] { return text(1076) == QString::number(content.size()); }));
}

TEST_F(NetFileTest, UdpSendsTheFileAsDatagramsOfAtMost128Bytes) {
    UdpPeer peer;
    chooseProtocol(kUdp);
    SetControlText(kLocalPortEdit, QString::number(freePort(SOCK_DGRAM)));
    setTarget(QStringLiteral("127.0.0.1"), peer.port);
    click(kNetOpenButton);
    ASSERT_TRUE(NetIsActive());
    const QByteArray content = randomBytes(1000, 3);
    chooseSendFile(content);
    click(1024);
    const std::vector<QByteArray> got = peer.receive(8);
    std::vector<qsizetype> sizes;
    QByteArray joined;
    for (const QByteArray& d : got) {
        sizes.push_back(d.size());
        joined += d;
    }
    // 1000 = 7 * 128 + 104, so eight datagrams, the last one short.
    EXPECT_EQ(sizes, (std::vector<qsizetype>{128, 128, 128, 128, 128, 128, 128, 104}));
    EXPECT_EQ(joined, content);
}

TEST_F(NetFileTest, AnEmptyFileSendsNothingAndRefusalsAreWarnedAbout) {
    chooseSendFile({});
    const std::uint16_t port = listenAsServer();
    // The missing client is reported even though the chosen file is empty.
    click(1024); // listening, no client
    ASSERT_TRUE(waitFor([&] { return !NetSending(); }));
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "无客户端接入，无法发送数据");
    EXPECT_EQ(boxes.shown()[0].title, "警告");

    TcpPeer client;
    ASSERT_TRUE(client.connectTo(port));
    ASSERT_TRUE(waitFor([&] { return NetDataSocket() != nullptr; }));
    click(1024);
    ASSERT_TRUE(waitFor([&] { return !NetSending(); }));
    // Waits the full 200 ms for a byte that must not come.
    EXPECT_EQ(client.receive(1, 200), QByteArray());
    EXPECT_EQ(text(1076), "0");
    // Still the one box from before: with a client connected, an empty file is no reason for a
    // warning.
    EXPECT_EQ(boxes.texts().size(), 1u);

    // The network is closed before the protocol changes, as the protocol list is disabled while a
    // role is open. The file stays chosen, so the next click tries to send it again.
    CloseNetwork();
    chooseProtocol(kTcpClient);
    click(1024);
    ASSERT_TRUE(waitFor([&] { return !NetSending(); }));
    ASSERT_EQ(boxes.texts().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].text, "无网络连接，无法发送数据");
}

} // namespace
} // namespace nettest
