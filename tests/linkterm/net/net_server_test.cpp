// The TCP server: listening, serving one client at a time, the status line through every
// change, and closing.

#include "net_fixture.h"

#include <thread>

#include <linux/sockios.h>
#include <sys/ioctl.h>

namespace nettest {
namespace {

using namespace linkterm;

TEST_F(NetChannelTest, AServerListensServesAClientAndListensAgainWhenItLeaves) {
    const std::uint16_t port = listenAsServer();
    EXPECT_EQ(status(), "网络状态：TCP服务器监听中...");
    EXPECT_EQ(text(kNetOpenButton), "断开");
    EXPECT_EQ(accessible(kNetOpenButton, QAccessible::Name), "断开");
    for (int id : {kAdapterList, kProtocolList, kLocalPortEdit, kRefreshButton})
        EXPECT_FALSE(enabled(id)) << id;

    TcpPeer client;
    ASSERT_TRUE(client.connectTo(port));
    ASSERT_TRUE(waitFor([&] { return status() == "网络状态：客户端已连接至本服务器"; }));
    // A second later the client's address replaces it, by a timer: the window ran meanwhile.
    const QString address = QStringLiteral("客户端IP:127.0.0.1,端口:%1").arg(client.localPort());
    ASSERT_TRUE(waitFor([&] { return status() == address; })) << status().toStdString();
    EXPECT_EQ(text(kNetOpenButton), "断开");

    ASSERT_TRUE(client.send("hello \xE4\xBD\xA0\xE5\xA5\xBD"));
    ASSERT_TRUE(waitFor([&] { return text(1075) == "12"; }));
    EXPECT_EQ(receiveArea().bytes(), "hello \xE4\xBD\xA0\xE5\xA5\xBD");

    client.close();
    ASSERT_TRUE(waitFor([&] { return status() == "客户端断开连接，服务器监听中..."; }));
    EXPECT_EQ(text(kNetOpenButton), "断开");
    EXPECT_TRUE(NetIsActive());
    EXPECT_EQ(NetDataSocket(), nullptr);

    TcpPeer next;
    ASSERT_TRUE(next.connectTo(port));
    EXPECT_TRUE(served(next, "again"));
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(NetChannelTest, ASecondClientReplacesTheFirstWhoseCloseThenDoesNothing) {
    const std::uint16_t port = listenAsServer();
    TcpPeer first, second;
    ASSERT_TRUE(first.connectTo(port));
    ASSERT_TRUE(served(first, "1"));
    ASSERT_TRUE(second.connectTo(port));
    ASSERT_TRUE(served(second, "2"));
    // The first one's connection was closed at once.
    EXPECT_TRUE(first.closedByOtherSide());
    first.close();
    QTest::qWait(200);
    EXPECT_EQ(status(), "网络状态：客户端已连接至本服务器");
    ASSERT_NE(NetDataSocket(), nullptr);
    EXPECT_TRUE(served(second, "still here"));
    // The new client's address is shown once its second has passed.
    const QString address = QStringLiteral("客户端IP:127.0.0.1,端口:%1").arg(second.localPort());
    EXPECT_TRUE(waitFor([&] { return status() == address; }));
}

// The next client connects while the last one's final bytes are still being read: it is
// accepted once they are all in.
TEST_F(NetChannelTest, AClientThatComesWhileTheLastOnesBytesAreReadIsServedAfterThem) {
    const std::uint16_t port = listenAsServer();
    click(1061); // "停止显示": only the count matters here
    constexpr int kSize = 8 * 1000 * 1000;
    {
        TcpPeer leaving;
        ASSERT_TRUE(leaving.connectTo(port));
        ASSERT_TRUE(waitFor([&] { return NetDataSocket() != nullptr; }));
        std::atomic<bool> written{false};
        std::thread writer([&] {
            leaving.send(QByteArray(kSize, 'L'));
            written.store(true);
        });
        // Everything has reached the terminal's side (some of it still unread there), so the
        // close reaches it at once, before the next client.
        const bool done = waitFor([&] {
            int unsent = 1;
            return written.load() && ::ioctl(leaving.fd, SIOCOUTQ, &unsent) == 0 && unsent == 0;
        });
        writer.join();
        ASSERT_TRUE(done);
    }
    TcpPeer next;
    ASSERT_TRUE(next.connectTo(port));
    ASSERT_TRUE(waitFor([&] { return NetRecvCount().value() == kSize; }))
        << NetRecvCount().value() << " " << status().toStdString();
    EXPECT_TRUE(served(next, "next"));
    EXPECT_EQ(NetRecvCount().value(), kSize + 4u);
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(NetChannelTest, AClientThatLeavesWithinItsFirstSecondKeepsTheListeningStatus) {
    const std::uint16_t port = listenAsServer();
    TcpPeer client;
    ASSERT_TRUE(client.connectTo(port));
    ASSERT_TRUE(waitFor([&] { return NetDataSocket() != nullptr; }));
    client.close();
    ASSERT_TRUE(waitFor([&] { return status() == "客户端断开连接，服务器监听中..."; }));
    QTest::qWait(1300); // the accepted client's timer has run out by now
    EXPECT_EQ(status(), "客户端断开连接，服务器监听中...");
}

TEST_F(NetChannelTest, DisconnectingTheServerClosesBothSocketsAndIdles) {
    const std::uint16_t port = listenAsServer();
    TcpPeer client;
    ASSERT_TRUE(client.connectTo(port));
    ASSERT_TRUE(served(client, "x"));
    click(kNetOpenButton); // "断开"
    EXPECT_EQ(status(), "网络状态：连接已断开");
    EXPECT_EQ(text(kNetOpenButton), "监听");
    EXPECT_FALSE(NetIsActive());
    EXPECT_TRUE(client.closedByOtherSide());
    for (int id : {kAdapterList, kProtocolList, kLocalPortEdit, kRefreshButton})
        EXPECT_TRUE(enabled(id)) << id;
    EXPECT_FALSE(enabled(kTargetIp));
    EXPECT_FALSE(enabled(kRandomPortBox));
    TcpPeer late;
    EXPECT_FALSE(late.connectTo(port)); // nobody listens any more
    // The same port can be listened on again at once.
    click(kNetOpenButton);
    EXPECT_TRUE(NetIsActive());
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(NetChannelTest, APortInUseCannotBeBoundAndTheServerStaysIdle) {
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    socklen_t len = sizeof a;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&a), &len);
    const std::uint16_t port = ntohs(a.sin_port);
    SetControlText(kLocalPortEdit, QString::number(port));
    const int descriptors = platform::openDescriptorCount();
    click(kNetOpenButton);
    EXPECT_EQ(platform::openDescriptorCount(), descriptors); // the failed socket went at once
    ::close(holder);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "地址绑定失败！");
    EXPECT_EQ(boxes.shown()[0].title, "错误");
    EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Error);
    EXPECT_FALSE(NetIsActive());
    EXPECT_EQ(text(kNetOpenButton), "监听");
    EXPECT_EQ(status(), "网络状态：未连接");
    EXPECT_TRUE(enabled(kProtocolList));
}

TEST_F(NetChannelTest, ExitWhileServingClosesTheRole) {
    const std::uint16_t port = listenAsServer();
    TcpPeer client;
    ASSERT_TRUE(client.connectTo(port));
    ASSERT_TRUE(served(client, "x"));
    boxes.script({platform::MsgAnswer::Yes});
    ConfirmExit();
    EXPECT_FALSE(NetIsActive());
    EXPECT_TRUE(client.closedByOtherSide());
    TcpPeer late;
    EXPECT_FALSE(late.connectTo(port));
}

} // namespace
} // namespace nettest
