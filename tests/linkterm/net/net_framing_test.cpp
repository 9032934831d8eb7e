// "附加校验" and "新行" on the network channel: the check and a line break after the text travel
// in the datagram (or stream piece) of the text's last bytes, and the counter counts them.

#include "net_fixture.h"

#include "linkterm/shell/send_tools_menu.h"
#include "tests/support/fixtures/menu_item.h"

namespace nettest {
namespace {

using namespace linkterm;

using testsupport::chooseMenuItem;

std::vector<qsizetype> sizesOf(const std::vector<QByteArray>& datagrams) {
    std::vector<qsizetype> sizes;
    for (const QByteArray& d : datagrams)
        sizes.push_back(d.size());
    return sizes;
}

TEST_F(NetChannelTest, UdpDatagramsCarryTheCheckAndTheNewLineAfterTheText) {
    UdpPeer peer;
    chooseProtocol(kUdp);
    SetControlText(kLocalPortEdit, QStringLiteral("0"));
    setTarget(QStringLiteral("127.0.0.1"), peer.port);
    click(kNetOpenButton);
    ASSERT_TRUE(NetIsActive()) << boxes.texts().size();
    click(1120); // "发送新行"

    const struct {
        int checksum; // 0..3: 无, Modbus CRC-16, 累加和, XOR
        int newLine;  // 0..3: 文本前 CR LF, 文本后 CR LF, 文本后 LF, 文本后 CR
        bool hex;
        QString text;
        std::vector<qsizetype> datagrams;
        QByteArray last; // the end of the last datagram
    } cases[] = {
        {0, 1, false, QString(300, u'u'), {128, 128, 46}, "uu\r\n"},
        {0, 2, false, QString(128, u'v'), {129}, "vv\n"},
        {0, 3, false, QStringLiteral("hello"), {6}, "hello\r"},
        {1,
         1,
         true,
         QStringLiteral("01 03 00 28 00 01"),
         {10},
         QByteArray::fromHex("01030028000104020d0a")},
        {2, 0, false, QStringLiteral("ab"), {2, 3}, "ab\xc3"},
        {3, 3, true, QStringLiteral("F0 0F 01"), {5}, QByteArray::fromHex("f00f01fe0d")},
    };
    std::uint32_t counted = 0;
    for (const auto& c : cases) {
        chooseMenuItem(*dialog, kNetFramingItems.checksumFirst + c.checksum);
        chooseMenuItem(*dialog, kNetFramingItems.newLineFirst + c.newLine);
        SetControlChecked(1052, c.hex);
        SetControlText(1019, c.text);
        click(1024);
        const std::vector<QByteArray> got = peer.receive(c.datagrams.size());
        EXPECT_EQ(sizesOf(got), c.datagrams) << c.text.toStdString();
        ASSERT_FALSE(got.empty());
        EXPECT_TRUE(got.back().endsWith(c.last)) << got.back().toHex(' ').toStdString();
        for (const auto size : c.datagrams)
            counted += static_cast<std::uint32_t>(size);
        EXPECT_TRUE(waitFor([&] { return !NetSending() && NetSentCount().value() == counted; }))
            << NetSentCount().value();
    }
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(NetChannelTest, TcpStreamCarriesTheCheckAndTheNewLineAfterTheText) {
    const std::uint16_t port = listenAsServer();
    TcpPeer peer;
    ASSERT_TRUE(peer.connectTo(port));
    ASSERT_TRUE(waitFor([&] { return NetDataSocket() != nullptr; }));
    chooseMenuItem(*dialog, kNetFramingItems.checksumFirst + 1);
    chooseMenuItem(*dialog, kNetFramingItems.newLineFirst + 2);
    click(1120);
    SetControlChecked(1052, true);
    SetControlText(1019, QStringLiteral("01 03 00 28 00 01"));
    click(1024);
    EXPECT_EQ(peer.receive(9).toHex(' '), "01 03 00 28 00 01 04 02 0a");
    EXPECT_TRUE(waitFor([&] { return NetSentCount().value() == 9; }));

    // An empty send sends nothing, check and new line included.
    SetControlText(1019, QString());
    click(1024);
    ASSERT_TRUE(waitFor([&] { return !NetSending(); }));
    EXPECT_EQ(peer.receive(1, 200), QByteArray());
    EXPECT_EQ(NetSentCount().value(), 9u);
}

} // namespace
} // namespace nettest
