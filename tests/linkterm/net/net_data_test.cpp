// Data over an open role: the receive area's options and counters, and the send paths with
// their refusals.

#include "net_fixture.h"

namespace nettest {
namespace {

using namespace linkterm;

// Starts with a client already accepted by the listening server. The base SetUp comes first
// because listening needs what it prepares. The client's connect can succeed before the program
// has accepted it, so the wait for the data socket keeps a test from sending too early.
struct ServedClientTest : NetChannelTest {
    TcpPeer client;
    void SetUp() override {
        NetChannelTest::SetUp();
        ASSERT_TRUE(client.connectTo(listenAsServer()));
        ASSERT_TRUE(waitFor([&] { return NetDataSocket() != nullptr; }));
    }
};

TEST_F(ServedClientTest, TheReceiveAreaShowsHexadecimalStopsShowingAndIsClearedOnRequest) {
    click(1060); // "16进制"
    ASSERT_TRUE(client.send(QByteArray("\x01\x00\xFF", 3)));
    ASSERT_TRUE(waitFor([&] { return text(1075) == "3"; }));
    EXPECT_EQ(receiveArea().bytes(), "01 00 FF ");
    click(1060);
    EXPECT_EQ(receiveArea().bytes(), QByteArray("\x01\x07\xFF", 3));

    click(1061); // "停止显示": counted, not shown
    EXPECT_FALSE(enabled(1060));
    EXPECT_FALSE(enabled(1043));
    EXPECT_FALSE(enabled(1145));
    ASSERT_TRUE(client.send("hidden"));
    // The counter reaching 3 + 6 = 9 proves that the data arrived. Without this wait, the
    // unchanged length of 3 might only mean that nothing had come in yet.
    ASSERT_TRUE(waitFor([&] { return text(1075) == "9"; }));
    EXPECT_EQ(receiveArea().length(), 3);
    click(1061);
    EXPECT_TRUE(enabled(1060));

    click(1043); // "清空显示"
    EXPECT_EQ(receiveArea().length(), 0);
    ASSERT_TRUE(client.send(QByteArray("\x00z", 2)));
    ASSERT_TRUE(waitFor([&] { return receiveArea().length() == 2; }));
    // Clearing must drop the old zero marks with the text. The earlier zero stood at position 1,
    // and a mark left over from it would now turn up beside the new one at 0.
    EXPECT_EQ(ZeroMarksOf(1018)->positions(), std::vector<std::uint32_t>{0});

    // Something has to be sent first, or the sent counter would be 0 before the reset as well.
    SetControlText(1019, QStringLiteral("abc"));
    click(1024);
    ASSERT_TRUE(waitFor([&] { return text(1076) == "3"; }));
    click(1070); // "清除"
    EXPECT_EQ(text(1075), "0");
    EXPECT_EQ(text(1076), "0");
    EXPECT_EQ(NetRecvCount().value(), 0u);
    EXPECT_EQ(NetSentCount().value(), 0u);
}

TEST_F(ServedClientTest, HexadecimalTextAndTheNewLineGoOutAsTheirBytes) {
    SetControlChecked(1052, true);
    SetControlChecked(1120, true);
    // The single digit 0 becomes the byte 00, and the odd last digit of 123 is dropped, leaving 31
    // 00 ff 12. With CR LF in front that makes the 6 bytes that are received and counted.
    SetControlText(1019, QStringLiteral("31 0 ff 123"));
    click(1024);
    EXPECT_EQ(client.receive(6).toHex(' '), "0d 0a 31 00 ff 12");
    // The peer can have the bytes before the sender has finished, so the caption is read only
    // after the run has ended.
    ASSERT_TRUE(waitFor([&] { return !NetSending(); }));
    EXPECT_EQ(text(1024), "发送");
    EXPECT_TRUE(waitFor([&] { return text(1076) == "6"; }));

    // An empty area sends nothing, not even the new line.
    SetControlText(1019, QString());
    click(1024);
    ASSERT_TRUE(waitFor([&] { return !NetSending(); }));
    EXPECT_EQ(client.receive(1, 200), QByteArray());
    EXPECT_EQ(text(1076), "6");
}

TEST_F(ServedClientTest, APeriodicSendRunsUntilStoppedOrUntilTheClientLeaves) {
    SetControlText(1019, QStringLiteral("tick"));
    SetControlText(1069, QStringLiteral("20"));
    click(1053); // "循环发送"
    click(1024);
    EXPECT_EQ(text(1024), "停止发送");
    // The caption says what a press does now; the name says which channel's button it is.
    EXPECT_EQ(accessible(1024, QAccessible::Name), "网络发送");
    EXPECT_EQ(accessible(1024, QAccessible::Description), "停止发送");
    EXPECT_FALSE(enabled(1053));
    // Three rounds of four bytes show that the send repeats. The comparison is limited to 12 bytes
    // since further rounds may already have arrived.
    EXPECT_EQ(client.receive(12).left(12), QByteArray("tick").repeated(3));
    click(1024); // "停止发送"
    EXPECT_EQ(text(1024), "开始发送");
    EXPECT_EQ(accessible(1024, QAccessible::Description), "开始发送");
    EXPECT_FALSE(NetSending());
    EXPECT_TRUE(enabled(1053));

    click(1024);
    ASSERT_TRUE(NetSending());
    EXPECT_FALSE(client.receive(8).isEmpty());
    client.close(); // the end of the connection stops the sender
    ASSERT_TRUE(waitFor([&] { return status() == "客户端断开连接，服务器监听中..."; }));
    // Checked without waiting: by the time the status reports the lost client, the sender must
    // already have ended.
    EXPECT_FALSE(NetSending());
    EXPECT_EQ(text(1024), "开始发送");
    EXPECT_TRUE(boxes.texts().empty());
}

// Uses the plain fixture, since a served client would let the send through. The message depends on
// the role: a server reports that no client is there whether or not it listens, while the TCP
// client and UDP report that there is no connection.
TEST_F(NetChannelTest, SendingWithoutAClientOrWithoutAConnectionIsRefused) {
    struct Case {
        int protocol;
        bool listening;
        const char* message;
    };
    const Case cases[] = {
        {kTcpServer, true, "无客户端接入，无法发送数据"},
        {kTcpServer, false, "无客户端接入，无法发送数据"},
        {kTcpClient, false, "无网络连接，无法发送数据"},
        {kUdp, false, "无网络连接，无法发送数据"},
    };
    SetControlText(1019, QStringLiteral("data"));
    for (const Case& c : cases) {
        boxes.clear();
        // For the listening case, listenAsServer sets up the role and the protocol field is not
        // read.
        if (c.listening)
            listenAsServer();
        else
            chooseProtocol(c.protocol);
        click(1024);
        ASSERT_TRUE(waitFor([&] { return !NetSending(); }));
        ASSERT_EQ(boxes.shown().size(), 1u) << c.message;
        EXPECT_EQ(boxes.shown()[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(boxes.shown()[0].title, "警告");
        EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Warning);
        EXPECT_EQ(text(1076), "0");
        // Ends the listening role of the first case, so that the next one can choose its protocol
        // from an idle state.
        CloseNetwork();
    }
}

} // namespace
} // namespace nettest
