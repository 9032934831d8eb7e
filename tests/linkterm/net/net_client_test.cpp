// The TCP client and the checks of an opening: connecting, the server's close, refusals.

#include "net_fixture.h"

#include "tests/support/fixtures/silent_listeners.h"

#include <QTest>
#include <QTimer>

namespace nettest {
namespace {

using namespace linkterm;

struct Listener {
    int fd = -1;
    std::uint16_t port = 0;
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = loopback(0);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        ::listen(fd, 5);
    }
    ~Listener() { ::close(fd); }
    // The terminal's connection, as the server sees it.
    std::unique_ptr<TcpPeer> accept() {
        auto peer = std::make_unique<TcpPeer>();
        peer->fd = ::accept(fd, nullptr, nullptr);
        return peer;
    }
};

TEST_F(NetChannelTest, AClientConnectsExchangesDataAndIdlesWhenTheServerCloses) {
    Listener server;
    chooseProtocol(kTcpClient);
    setTarget(QStringLiteral("127.0.0.1"), server.port);
    click(kNetOpenButton);
    ASSERT_TRUE(NetIsActive()) << boxes.texts().size();
    EXPECT_EQ(status(), "网络状态：已连接至目标IP服务器");
    EXPECT_EQ(text(kNetOpenButton), "断开");
    for (int id : {kProtocolList, kTargetIp, kAdapterList, kTargetPortEdit, kRefreshButton})
        EXPECT_FALSE(enabled(id)) << id;
    std::unique_ptr<TcpPeer> peer = server.accept();
    ASSERT_TRUE(served(*peer, "from the server"));

    SetControlText(1019, QStringLiteral("to the server"));
    click(1024);
    EXPECT_EQ(peer->receive(13), "to the server");
    EXPECT_TRUE(waitFor([&] { return text(1076) == "13"; }));

    peer->close();
    ASSERT_TRUE(waitFor([&] { return status() == "网络状态：服务器已断开连接"; }));
    EXPECT_FALSE(NetIsActive());
    EXPECT_EQ(text(kNetOpenButton), "连接");
    for (int id : {kProtocolList, kTargetIp, kAdapterList, kTargetPortEdit, kRefreshButton})
        EXPECT_TRUE(enabled(id)) << id;
    EXPECT_FALSE(enabled(kLocalPortEdit));
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(NetChannelTest, AClientWhereNobodyListensFailsAndStaysIdle) {
    chooseProtocol(kTcpClient);
    // A port held by a socket that does not listen: nobody can listen there meanwhile.
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(0);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&a), &len);
    setTarget(QStringLiteral("127.0.0.1"), ntohs(a.sin_port));
    const int descriptors = platform::openDescriptorCount();
    click(kNetOpenButton);
    ASSERT_EQ(boxes.texts(), std::vector<QString>{"连接失败！"});
    EXPECT_EQ(platform::openDescriptorCount(), descriptors); // the failed socket went at once
    ::close(holder);
    EXPECT_EQ(boxes.shown()[0].title, "错误");
    EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Error);
    EXPECT_FALSE(NetIsActive());
    EXPECT_EQ(text(kNetOpenButton), "连接");
    EXPECT_TRUE(enabled(kProtocolList));
}

// A send the system refuses for good (here the terminal's own side of the connection is shut
// for writing, so no close event comes) is said with the system's reason, not left silent.
TEST_F(NetChannelTest, ASendRefusedForGoodIsSaid) {
    Listener server;
    chooseProtocol(kTcpClient);
    setTarget(QStringLiteral("127.0.0.1"), server.port);
    click(kNetOpenButton);
    ASSERT_TRUE(NetIsActive());
    std::unique_ptr<TcpPeer> peer = server.accept();
    ASSERT_EQ(::shutdown(NetDataSocket()->descriptor(), SHUT_WR), 0);
    SetControlText(1019, QStringLiteral("lost"));
    click(1024);
    ASSERT_TRUE(waitFor([&] { return !boxes.texts().empty(); }));
    EXPECT_EQ(boxes.texts()[0], "发送数据失败！\n" + platform::systemErrorText(EPIPE));
    EXPECT_EQ(boxes.shown()[0].title, "警告");
    EXPECT_EQ(text(1076), "0");
}

// The wait for an unanswered connect shows itself, the role button cancels it, and a close
// request during it is carried out (its question asked) once the wait has ended.
TEST_F(NetChannelTest, AConnectThatWaitsCanBeCancelledAndDoesNotLoseAClose) {
    testsupport::UnansweredListener server;
    chooseProtocol(kTcpClient);
    setTarget(QStringLiteral("127.0.0.1"), server.port());
    for (const bool byClose : {false, true}) {
        boxes.clear();
        boxes.script({platform::MsgAnswer::No});
        QString during;
        QString caption;
        QTimer::singleShot(0, [&] {
            during = status();
            caption = text(kNetOpenButton);
            if (byClose)
                dialog->close();
            else
                QTest::mouseClick(Control(kNetOpenButton), Qt::LeftButton);
            if (byClose) { // the question waits for the end of the connect
                EXPECT_TRUE(boxes.texts().empty());
            }
        });
        click(kNetOpenButton); // returns once the wait has ended
        EXPECT_EQ(during, "网络状态：正在连接…");
        EXPECT_EQ(caption, "断开");
        EXPECT_FALSE(NetIsActive());
        EXPECT_EQ(text(kNetOpenButton), "连接");
        EXPECT_EQ(status(), "网络状态：连接已断开");
        EXPECT_TRUE(enabled(kProtocolList));
        if (byClose) {
            EXPECT_TRUE(waitFor([&] { return !boxes.texts().empty(); }));
        }
        QApplication::processEvents();
        EXPECT_EQ(boxes.texts(),
                  byClose ? std::vector<QString>{"确定要退出吗？"} : std::vector<QString>{});
    }
}

// Target checks of UDP and the TCP client; the server looks at neither.
TEST_F(NetChannelTest, BadTargetsAreRefusedBeforeAnySocketIsMade) {
    struct Case {
        int protocol;
        const char* ip;
        const char* port;
        const char* message;
    };
    const Case cases[] = {
        {kTcpClient, "127.0.0.1", "0", "端口号输入错误！"},
        {kTcpClient, "127.0.0.1", "65536", "端口号输入错误！"},
        {kUdp, "127.0.0.1", "abc", "端口号输入错误！"},
        {kUdp, "127.0.0.1", "", "端口号输入错误！"},
        {kTcpClient, "127..0.1", "8800", "IP地址输入有误，请重新输入。"},
        {kUdp, "...", "8800", "IP地址输入有误，请重新输入。"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        chooseProtocol(c.protocol);
        SetControlText(kTargetIp, QString::fromLatin1(c.ip));
        SetControlText(kTargetPortEdit, QString::fromLatin1(c.port));
        const QString caption = text(kNetOpenButton);
        click(kNetOpenButton);
        EXPECT_EQ(boxes.texts(), std::vector<QString>{QString::fromUtf8(c.message)})
            << c.ip << " " << c.port;
        EXPECT_FALSE(NetIsActive());
        EXPECT_EQ(text(kNetOpenButton), caption);
    }
    // The server does not read the target at all.
    boxes.clear();
    SetControlText(kTargetIp, QStringLiteral("1..."));
    SetControlText(kTargetPortEdit, QStringLiteral("0"));
    listenAsServer();
    EXPECT_TRUE(boxes.texts().empty());
}

} // namespace
} // namespace nettest
