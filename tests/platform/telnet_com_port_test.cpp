// The Telnet codec and option negotiation of network serial ports, and the network address
// of a device-map line: pure code, tables of cases.

#include "platform/network_port_address.h"
#include "platform/telnet_com_port.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::telnet;

namespace {

// Takes ints so that tables can hold values above 127; the cast turns 255 into the byte 0xFF.
QByteArray bytes(std::initializer_list<int> b) {
    QByteArray out;
    for (int v : b)
        out.append(static_cast<char>(v));
    return out;
}

TEST(TelnetData, EveryByteValueSurvivesEscapingAndDecodingInAnyCut) {
    QByteArray all;
    for (int round = 0; round < 3; ++round)
        for (int v = 0; v < 256; ++v)
            all.append(static_cast<char>(v));
    const QByteArray wire = escapeData(all.constData(), static_cast<std::size_t>(all.size()));
    EXPECT_EQ(wire.size(), all.size() + 3); // one IAC a round, doubled
    // Cut anywhere (inside a doubled IAC too), the decoder gives the data back whole.
    for (qsizetype cut :
         {qsizetype(0), qsizetype(255), qsizetype(256), qsizetype(257), wire.size() - 1}) {
        // The first doubled IAC fills wire positions 255 and 256, so a cut at 255 falls before the
        // pair, 256 between its halves and 257 after it. The last cut splits the final pair, and a
        // cut at 0 makes the first feed empty. Each cut needs a fresh decoder, since state is
        // carried between feeds.
        Decoder d;
        QByteArray data;
        std::vector<Event> events;
        d.feed(wire.constData(), static_cast<std::size_t>(cut), data, events);
        d.feed(wire.constData() + cut, static_cast<std::size_t>(wire.size() - cut), data, events);
        EXPECT_EQ(data, all) << "cut at " << cut;
        EXPECT_TRUE(events.empty());
    }
}

// The last argument is how many wire bytes have gone out, the result how many whole data bytes
// they stand for. Counting half a pair as sent would overstate what the peer can decode.
TEST(TelnetData, CarriedCountStopsBeforeAHalfSentIac) {
    const QByteArray data = bytes({1, 255, 2});
    // wire: 01 FF FF 02
    EXPECT_EQ(dataBytesCarried(data.constData(), 3, 0), 0u);
    EXPECT_EQ(dataBytesCarried(data.constData(), 3, 1), 1u);
    EXPECT_EQ(dataBytesCarried(data.constData(), 3, 2), 1u); // half of the doubled IAC
    EXPECT_EQ(dataBytesCarried(data.constData(), 3, 3), 2u);
    EXPECT_EQ(dataBytesCarried(data.constData(), 3, 4), 3u);
}

// 9600 is 0x2580, so its value travels as 00 00 25 80, high byte first. In 0x00FF0000 the second
// byte equals IAC and is doubled, which makes five wire bytes of four; left single, it would read
// as the start of a command.
TEST(TelnetCommands, ComPortCommandsAndAnswersAsTheyTravel) {
    // SET-BAUDRATE 9600 and a rate with an IAC byte in its value (0xFF doubled).
    EXPECT_EQ(comPortCommand(kSetBaudRate, baudRateValue(9600)),
              bytes({255, 250, 44, 1, 0, 0, 0x25, 0x80, 255, 240}));
    EXPECT_EQ(comPortCommand(kSetBaudRate, baudRateValue(0x00FF0000)),
              bytes({255, 250, 44, 1, 0, 255, 255, 0, 0, 255, 240}));
    EXPECT_EQ(comPortCommand(kPurgeData, bytes({kPurgeBoth})),
              bytes({255, 250, 44, 12, 3, 255, 240}));

    // The server's answers, with data around them and an IAC inside a value, in two pieces.
    const QByteArray wire = bytes({'a', 255, 250, 44,  101,  0,   255, 255, 0,   0,  255,
                                   240, 'b', 255, 241, // NOP, dropped
                                   255, 250, 44,  107, 0x30, 255, 240, 255, 253, 44, 'c'});
    Decoder d;
    QByteArray data;
    std::vector<Event> events;
    // Seven bytes end on the first half of the doubled IAC inside the rate, so the decoder must
    // carry both the open subnegotiation and the pending IAC into the next feed.
    d.feed(wire.constData(), 7, data, events);
    d.feed(wire.constData() + 7, static_cast<std::size_t>(wire.size() - 7), data, events);
    EXPECT_EQ(data, QByteArray("abc"));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, Event::Kind::SubNegotiation);
    // The payload comes without the option byte 44 and with the doubled IAC reduced to one; mid(1)
    // below drops the answer code 101 and leaves the four rate bytes.
    EXPECT_EQ(events[0].payload, bytes({101, 0, 255, 0, 0}));
    EXPECT_EQ(baudRateOf(events[0].payload.mid(1)), 0x00FF0000u);
    EXPECT_EQ(events[1].payload, bytes({107, 0x30}));
    EXPECT_EQ(events[2].kind, Event::Kind::Option);
    EXPECT_EQ(events[2].verb, kDo);
    EXPECT_EQ(events[2].option, kOptionComPort);
    // A rate needs four bytes; a shorter value gives no rate instead of a wrong one.
    EXPECT_EQ(baudRateOf(bytes({1, 2, 3})), std::nullopt);
}

TEST(TelnetNegotiation, OffersTheComPortOptionAndAnswersOnlyWhatChangesState) {
    Negotiation n;
    EXPECT_EQ(n.start(), bytes({255, 251, 44, 255, 251, 0, 255, 253, 0}));
    struct Case {
        std::uint8_t verb, option;
        QByteArray answer;
    };
    // The rows run in order on one negotiation, and later rows depend on the state earlier ones
    // left, so they cannot be reordered freely. An empty answer means nothing is sent; confirming
    // a repeated request could start an endless exchange.
    const Case cases[] = {
        {kDo, kOptionComPort, {}},                             // the answer to our WILL
        {kDo, kOptionComPort, {}},                             // said again: no answer
        {kWill, kOptionSuppressGoAhead, bytes({255, 253, 3})}, // taken
        {kDo, kOptionSuppressGoAhead, bytes({255, 251, 3})},
        {kWill, 1 /* echo */, bytes({255, 254, 1})}, // refused
        {kDo, 24 /* terminal type */, bytes({255, 252, 24})},
        {kDont, 24, {}},                              // already off
        {kWill, kOptionBinary, {}},                   // the answer to our DO
        {kWont, kOptionBinary, bytes({255, 254, 0})}, // turned off: acknowledged once
        {kWont, kOptionBinary, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(n.answer(c.verb, c.option), c.answer) << int(c.verb) << " " << int(c.option);
    EXPECT_TRUE(n.comPortAccepted());
    EXPECT_FALSE(n.comPortRefused());

    // A DONT to a pending offer needs no reply, since the option never came on, but it must be
    // remembered as a refusal.
    Negotiation refused;
    refused.start();
    EXPECT_TRUE(refused.answer(kDont, kOptionComPort).isEmpty());
    EXPECT_TRUE(refused.comPortRefused());
    EXPECT_FALSE(refused.comPortAccepted());
}

TEST(NetworkPortAddress, ReadsHostsOfEveryKindAndSaysWhatIsWrong) {
    struct Case {
        const char* text;
        bool ok;
        NetworkPortKind kind;
        const char* host;
        int port;
    };
    // A colon separates the port, so an IPv6 host needs brackets; they are removed from the parsed
    // host, while the zone after % stays. Ports 0 and 65536 lie just outside the accepted range.
    // In failing rows kind, host and port are fillers and are not compared.
    const Case cases[] = {
        {"rfc2217://10.0.0.5:2217", true, NetworkPortKind::Rfc2217, "10.0.0.5", 2217},
        {"RFC2217://cabinet-3.plant:4001", true, NetworkPortKind::Rfc2217, "cabinet-3.plant", 4001},
        {"tcp://[::1]:7000", true, NetworkPortKind::RawTcp, "::1", 7000},
        {"tcp://[fe80::1%eth0]:1", true, NetworkPortKind::RawTcp, "fe80::1%eth0", 1},
        {"tcp://host:65535", true, NetworkPortKind::RawTcp, "host", 65535},
        {"rfc2217://host", false, {}, "", 0},
        {"rfc2217://host:", false, {}, "", 0},
        {"rfc2217://:2217", false, {}, "", 0},
        {"rfc2217://host:0", false, {}, "", 0},
        {"rfc2217://host:65536", false, {}, "", 0},
        {"rfc2217://host:22x", false, {}, "", 0},
        {"rfc2217://::1:2217", false, {}, "", 0},
        {"tcp://[::1:7000", false, {}, "", 0},
        {"tcp://[::1]x7000", false, {}, "", 0},
        {"telnet://host:23", false, {}, "", 0},
        {"rfc2217://ho st:1", false, {}, "", 0},
        {"rfc2217://host:1/path", false, {}, "", 0},
    };
    for (const Case& c : cases) {
        const auto parsed = parseNetworkPortAddress(QString::fromUtf8(c.text));
        // Malformed rows count as network addresses too, even with the scheme telnet, so they
        // yield a stated problem and are not taken for device names.
        EXPECT_TRUE(isNetworkPortAddress(QString::fromUtf8(c.text))) << c.text;
        ASSERT_EQ(parsed.address.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(parsed.address->kind, c.kind) << c.text;
            EXPECT_EQ(parsed.address->host, QString::fromUtf8(c.host)) << c.text;
            EXPECT_EQ(parsed.address->port, c.port) << c.text;
        } else {
            EXPECT_FALSE(parsed.problem.isEmpty()) << c.text;
            EXPECT_FALSE(parsed.problemChinese.isEmpty()) << c.text;
        }
    }
    EXPECT_FALSE(isNetworkPortAddress(QStringLiteral("/dev/ttyUSB0")));
    EXPECT_FALSE(isNetworkPortAddress(QStringLiteral("COM3")));
}

} // namespace
