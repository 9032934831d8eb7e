// The UDP endpoint: created on the chosen adapter's address, receiving from anyone, sending
// datagrams to the target.

#include "net_fixture.h"

namespace nettest {
namespace {

using namespace linkterm;

struct UdpEndpointTest : NetChannelTest {
    UdpPeer peer;
    std::uint16_t localPort = 0;

    void create(const QString& localPortText) {
        chooseProtocol(kUdp);
        SetControlText(kLocalPortEdit, localPortText);
        setTarget(QStringLiteral("127.0.0.1"), peer.port);
        click(kNetOpenButton);
        ASSERT_TRUE(NetIsActive()) << boxes.texts().size();
        localPort = NetDataSocket()->localEndpoint().port;
    }
};

TEST_F(UdpEndpointTest, AnEndpointReceivesSendsDatagramsAndCloses) {
    create(QString::number(freePort(SOCK_DGRAM)));
    EXPECT_EQ(status(), "网络状态：UDP服务器创建成功");
    EXPECT_EQ(text(kNetOpenButton), "断开");
    EXPECT_EQ(NetDataSocket()->localEndpoint().address, 0x7F000001u); // the adapter's address
    for (int id : {kAdapterList, kProtocolList, kLocalPortEdit, kTargetIp, kTargetPortEdit,
                   kRefreshButton, kRandomPortBox})
        EXPECT_FALSE(enabled(id)) << id;

    ASSERT_TRUE(peer.sendTo(localPort, "one"));
    ASSERT_TRUE(peer.sendTo(localPort, QByteArray("\x00two", 4)));
    ASSERT_TRUE(waitFor([&] { return text(1075) == "7"; }));
    EXPECT_EQ(receiveArea().bytes(), QByteArray("one\x07two", 7));

    // "发送新行" and 300 bytes: the new line is a datagram of its own, then pieces of 128.
    click(1120);
    SetControlText(1019, QString(300, u'u'));
    click(1024);
    const std::vector<QByteArray> got = peer.receive(4);
    std::vector<qsizetype> sizes;
    for (const QByteArray& d : got)
        sizes.push_back(d.size());
    EXPECT_EQ(sizes, (std::vector<qsizetype>{2, 128, 128, 44}));
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], "\r\n");
    EXPECT_TRUE(waitFor([&] { return text(1076) == "302"; }));

    click(kNetOpenButton);
    EXPECT_EQ(status(), "网络状态：连接已断开");
    EXPECT_EQ(text(kNetOpenButton), "创建");
    for (int id : {kAdapterList, kProtocolList, kLocalPortEdit, kTargetIp, kTargetPortEdit,
                   kRefreshButton, kRandomPortBox})
        EXPECT_TRUE(enabled(id)) << id;
    EXPECT_TRUE(boxes.texts().empty());
}

// A datagram is read whole, however long: a read of 4096 bytes would cut the rest off and lose it.
TEST_F(UdpEndpointTest, DatagramsLongerThanOneReadArriveWhole) {
    create(QString::number(freePort(SOCK_DGRAM)));
    QByteArray expected;
    for (const int size : {4097, 5000, 65507}) {
        QByteArray datagram(size, '\0');
        for (int i = 0; i < size; ++i)
            datagram[i] = static_cast<char>('a' + i % 26);
        ASSERT_TRUE(peer.sendTo(localPort, datagram)) << size;
        expected += datagram;
    }
    EXPECT_TRUE(waitFor([&] { return NetRecvCount().value() == expected.size(); }))
        << NetRecvCount().value();
    EXPECT_TRUE(waitFor([&] { return receiveArea().bytes() == expected; }));
}

TEST_F(UdpEndpointTest, ALocalPortAbove65535BindsItsLow16Bits) {
    UdpPeer probe; // is 4464 free on this machine?
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = loopback(4464);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    if (!free)
        GTEST_SKIP() << "UDP port 4464 is in use on this machine";
    create(QStringLiteral("70000"));
    EXPECT_EQ(localPort, 4464);
    ASSERT_TRUE(probe.sendTo(4464, "low"));
    EXPECT_TRUE(waitFor([&] { return receiveArea().bytes() == "low"; }));
}

TEST_F(UdpEndpointTest, TheRandomBoxLetsTheSystemChooseThePort) {
    chooseProtocol(kUdp);
    click(kRandomPortBox);
    EXPECT_EQ(text(kLocalPortEdit), "随机");
    EXPECT_FALSE(enabled(kLocalPortEdit));
    create(text(kLocalPortEdit));
    EXPECT_NE(localPort, 0);
    EXPECT_NE(localPort, 8800);
    EXPECT_EQ(text(kLocalPortEdit), QString::number(localPort)); // the port the system chose
    ASSERT_TRUE(peer.sendTo(localPort, "r"));
    EXPECT_TRUE(waitFor([&] { return receiveArea().bytes() == "r"; }));
    click(kNetOpenButton);
    // The box keeps its tick, so the local port stays the system's choice.
    EXPECT_TRUE(IsControlChecked(kRandomPortBox));
    EXPECT_EQ(text(kLocalPortEdit), "随机");
    EXPECT_FALSE(enabled(kLocalPortEdit));
}

// A broadcast target is allowed, as on any UDP tool: the loopback network's broadcast address
// reaches a peer listening on every address of the port.
TEST_F(UdpEndpointTest, ADatagramGoesToABroadcastAddress) {
    const int listener = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    socklen_t len = sizeof any;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&any), &len);
    chooseProtocol(kUdp);
    SetControlText(kLocalPortEdit, QString::number(freePort(SOCK_DGRAM)));
    setTarget(QStringLiteral("127.255.255.255"), ntohs(any.sin_port));
    click(kNetOpenButton);
    ASSERT_TRUE(NetIsActive());
    SetControlText(1019, QStringLiteral("all"));
    click(1024);
    char got[8] = {};
    ASSERT_TRUE(waitFor([&] { return ::recv(listener, got, sizeof got, MSG_DONTWAIT) == 3; }));
    ::close(listener);
    EXPECT_EQ(QByteArray(got, 3), "all");
    EXPECT_TRUE(waitFor([&] { return text(1076) == "3"; }));
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(UdpEndpointTest, ClosingWakesTheReceiveThreadAndFreesThePort) {
    const std::uint16_t port = freePort(SOCK_DGRAM);
    create(QString::number(port));
    click(kNetOpenButton);
    EXPECT_FALSE(NetIsActive());
    // The port is free again: no thread and no descriptor hold it.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = loopback(port);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::close(fd);
}

} // namespace
} // namespace nettest
