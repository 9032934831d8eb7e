// Serial ports on the network through platform::SerialPort, against a real ser2net on loopback
// bridging a pseudo-terminal (RFC 2217 and raw TCP), and against servers of the test's own for
// the faults a device server can show.

#include "platform/network_port_problem.h"
#include "platform/serial_port.h"
#include "platform/serial_port_network.h"
#include "tests/support/fixtures/own_network_namespace.h"
#include "tests/support/fixtures/pty_pair.h"
#include "tests/support/fixtures/ser2net_server.h"
#include "tests/support/fixtures/silent_listeners.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

using namespace platform;
using testsupport::Ser2netServer;

namespace {

constexpr SerialReadTimeouts kWait{200, 0, 5000};

QByteArray randomBytes(int n) {
    QByteArray b(n, '\0');
    QRandomGenerator gen(7);
    for (char& c : b)
        c = static_cast<char>(gen.bounded(256));
    return b;
}

QByteArray readExactly(SerialPort& port, int n) {
    QByteArray out;
    char buf[4096];
    while (out.size() < n) {
        const auto got = port.read(buf, std::min<std::size_t>(sizeof buf, n - out.size()));
        if (got <= 0)
            break;
        out.append(buf, got);
    }
    return out;
}

QString problemOf(const QString& url) {
    const auto p = lastNetworkPortProblem(url);
    return p ? p->english + QStringLiteral(" / ") + p->chinese : QStringLiteral("(none)");
}

// A loopback server of the test's own: accepts one client and does what the test says.
class OwnServer {
public:
    OwnServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len);
        ::listen(fd_, 4);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~OwnServer() {
        if (client_ >= 0)
            ::close(client_);
        ::close(fd_);
    }
    QString url(const char* scheme) const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(port_);
    }
    int accept() {
        client_ = ::accept(fd_, nullptr, nullptr);
        return client_;
    }
    void send(const QByteArray& b) const {
        [[maybe_unused]] auto n = ::write(client_, b.constData(), b.size());
    }
    // Reads what the client sends until needle has come (or the client is gone).
    void waitFor(const QByteArray& needle) const {
        QByteArray got;
        char buf[256];
        while (!got.contains(needle)) {
            const auto n = ::read(client_, buf, sizeof buf);
            if (n <= 0)
                return;
            got.append(buf, n);
        }
    }
    void closeClient() {
        ::close(client_);
        client_ = -1;
    }

private:
    int fd_ = -1;
    int client_ = -1;
    std::uint16_t port_ = 0;
};

class NetworkPortOverSer2net : public testing::TestWithParam<Ser2netServer::Kind> {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        server = std::make_unique<Ser2netServer>(pty.slavePath(), GetParam());
        if (!server->ok())
            GTEST_SKIP() << server->reason().toStdString();
        ASSERT_EQ(port.open(server->url()), SerialOpenResult::Ok)
            << problemOf(server->url()).toStdString();
        port.setReadTimeouts(kWait);
        // The server opens its device once a client has connected (and drops what waited
        // there): a byte that crosses tells that the line is up.
        ASSERT_EQ(port.write("!", 1), 1);
        ASSERT_EQ(pty.read(1), QByteArray("!"));
    }
    bool rfc2217() const { return GetParam() == Ser2netServer::Kind::Rfc2217; }

    testsupport::PtyPair pty;
    std::unique_ptr<Ser2netServer> server;
    SerialPort port;
};

TEST_P(NetworkPortOverSer2net, EveryByteValueCrossesBothWays) {
    // Every byte value, IAC (255) included, many times over: each way, exactly.
    const QByteArray out = randomBytes(300000);
    std::thread writer([&] { EXPECT_EQ(port.write(out.constData(), out.size()), out.size()); });
    const QByteArray atLine = pty.read(out.size(), 20000);
    writer.join();
    EXPECT_EQ(atLine, out);

    const QByteArray in = randomBytes(200000);
    std::thread feeder([&] { EXPECT_TRUE(pty.write(in)); });
    EXPECT_EQ(readExactly(port, in.size()), in);
    feeder.join();
    EXPECT_EQ(port.bytesWaiting(), 0);
}

TEST_P(NetworkPortOverSer2net, LineSettingsReachTheLineOverRfc2217Only) {
    termios before{};
    ASSERT_EQ(tcgetattr(pty.masterFd(), &before), 0);
    SerialLineSettings s;
    s.baudRate = 57600;
    s.stopBits = SerialStopBits::Two;
    ASSERT_TRUE(port.apply(s)) << problemOf(server->url()).toStdString();
    EXPECT_EQ(port.baudRate(), 57600u);
    EXPECT_TRUE(port.setDtr(true));
    EXPECT_TRUE(port.setRts(false));
    termios after{};
    ASSERT_EQ(tcgetattr(pty.masterFd(), &after), 0);
    if (rfc2217()) {
        EXPECT_EQ(cfgetospeed(&after), B57600);
        EXPECT_TRUE(after.c_cflag & CSTOPB);
    } else {
        // Raw TCP cannot set the line: the server keeps its own settings.
        EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    }
    s.dataBits = 7;
    s.stopBits = SerialStopBits::OneAndHalf;
    EXPECT_FALSE(port.apply(s)); // not a combination a line can carry
}

TEST_P(NetworkPortOverSer2net, AServerKilledMidReadReadsAsAnUnpluggedDevice) {
    const QByteArray before("before the loss");
    ASSERT_TRUE(pty.write(before));
    EXPECT_EQ(readExactly(port, before.size()), before);
    std::atomic<bool> ended{false};
    std::int64_t last = 0;
    std::thread reader([&] {
        char buf[256];
        port.setReadTimeouts({0, 0, 0});
        // The receive loop's way: wait, read, until a read fails.
        while ((last = port.read(buf, sizeof buf)) >= 0)
            port.waitReadable(50);
        ended.store(true);
    });
    server->kill();
    reader.join();
    EXPECT_TRUE(ended.load());
    EXPECT_EQ(last, -1);
    EXPECT_TRUE(port.errorState().deviceGone);
    char c = 'x';
    EXPECT_EQ(port.write(&c, 1), -1);
    port.close(); // and closes cleanly
    EXPECT_FALSE(port.isOpen());
}

INSTANTIATE_TEST_SUITE_P(Kinds, NetworkPortOverSer2net,
                         testing::Values(Ser2netServer::Kind::Rfc2217, Ser2netServer::Kind::RawTcp),
                         [](const auto& info) {
                             return info.param == Ser2netServer::Kind::Rfc2217 ? "Rfc2217"
                                                                               : "RawTcp";
                         });

TEST(NetworkPortOverIpv6, OpensAndCarriesBytes) {
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    Ser2netServer server(pty.slavePath(), Ser2netServer::Kind::Rfc2217, QStringLiteral("::1"));
    if (!server.ok())
        GTEST_SKIP() << server.reason().toStdString();
    SerialPort port;
    ASSERT_EQ(port.open(server.url()), SerialOpenResult::Ok)
        << problemOf(server.url()).toStdString();
    port.setReadTimeouts(kWait);
    ASSERT_TRUE(pty.write("v6"));
    EXPECT_EQ(readExactly(port, 2), QByteArray("v6"));
}

// The faults a user meets: each open fails at once (or within the connect time) and says why.
TEST(NetworkPortFaults, EachFailureSaysWhatWentWrong) {
    detail::NetworkSerialLink::setTimesForTesting(3000, 500);
    const QString refused =
        QStringLiteral("rfc2217://127.0.0.1:%1").arg(testsupport::freeLoopbackPort());
    struct Case {
        QString url;
        SerialOpenResult result;
        const char* says;
    };
    const Case cases[] = {
        {refused, SerialOpenResult::Missing, "connection refused"},
        {QStringLiteral("rfc2217://no-such-host.invalid:2217"), SerialOpenResult::Missing,
         "does not resolve"},
        {QStringLiteral("rfc2217://127.0.0.1"), SerialOpenResult::Missing, "no port number"},
        {QStringLiteral("serial://127.0.0.1:1"), SerialOpenResult::Missing, "unknown kind"},
    };
    for (const Case& c : cases) {
        SerialPort port;
        EXPECT_EQ(port.open(c.url), c.result) << c.url.toStdString();
        EXPECT_FALSE(port.isOpen());
        EXPECT_TRUE(problemOf(c.url).contains(QLatin1String(c.says)))
            << problemOf(c.url).toStdString();
    }
    detail::NetworkSerialLink::setTimesForTesting(20000, 3000);
}

TEST(NetworkPortFaults, AServerWithoutLineControlOrThatNeverAcknowledgesIsRefused) {
    detail::NetworkSerialLink::setTimesForTesting(3000, 300);
    {
        // A raw TCP server behind an rfc2217:// line: no COM port option comes back.
        OwnServer silent;
        std::thread t([&] { silent.accept(); });
        SerialPort port;
        EXPECT_EQ(port.open(silent.url("rfc2217")), SerialOpenResult::NotSerial);
        t.join();
        EXPECT_TRUE(problemOf(silent.url("rfc2217")).contains(QLatin1String("tcp://")));
    }
    {
        // Takes the option and the purge, then never answers a setting.
        OwnServer mute;
        std::thread t([&] {
            mute.accept();
            mute.send(QByteArray("\xff\xfd\x2c", 3));
            mute.waitFor(QByteArray("\xff\xfa\x2c\x0c", 4)); // the purge at open
            mute.send(QByteArray("\xff\xfa\x2c\x70\x03\xff\xf0", 7));
        });
        SerialPort port;
        ASSERT_EQ(port.open(mute.url("rfc2217")), SerialOpenResult::Ok)
            << problemOf(mute.url("rfc2217")).toStdString();
        t.join();
        EXPECT_FALSE(port.apply(SerialLineSettings{}));
        EXPECT_TRUE(problemOf(mute.url("rfc2217")).contains(QLatin1String("did not acknowledge")))
            << problemOf(mute.url("rfc2217")).toStdString();
        // A close wakes a reader that waits for data that never comes.
        port.setReadTimeouts({0, 0, 0});
        std::thread reader([&] { port.waitReadable(-1); });
        port.close();
        reader.join();
    }
    detail::NetworkSerialLink::setTimesForTesting(20000, 3000);
}

TEST(NetworkPortFaults, AHostThatNeverAnswersTimesOutWithinTheConnectTime) {
    RUN_IN_OWN_NETWORK_NAMESPACE(({
                                     "ip link add pv0 type veth peer name pv1",
                                     "ip addr add 10.231.0.1/24 dev pv0",
                                     "ip link set pv0 up",
                                     "ip link set pv1 up",
                                     "ip neigh replace 10.231.0.2 lladdr 02:00:00:00:02:02 dev "
                                     "pv0 nud permanent",
                                 }),
                                 false);
    detail::NetworkSerialLink::setTimesForTesting(1000, 300);
    const QString url = QStringLiteral("rfc2217://10.231.0.2:2217");
    SerialPort port;
    EXPECT_EQ(port.open(url), SerialOpenResult::Missing);
    EXPECT_TRUE(problemOf(url).contains(QLatin1String("no answer")))
        << problemOf(url).toStdString();
}

// A call on another thread that is to end at once: true when it has ended well before the
// server's bounds (a minute) could have ended it, a generous bound for "it ended at all".
bool EndsAtOnce(std::thread& call, const std::atomic<bool>& ended) {
    for (int i = 0; i < 10000 && !ended.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool soon = ended.load();
    call.join();
    return soon;
}

// An open given up from another thread, in each of its waits: the connect, the negotiation
// of the COM port option and the settings of a port that opened meanwhile end at once, not
// when the server's bounds run out; nothing is recorded as wrong with the port, and the same
// object opens again after its close.
TEST(NetworkPortCancel, EachWaitOfAnOpenIsGivenUpAtOnce) {
    detail::NetworkSerialLink::setTimesForTesting(60000, 60000);
    {
        // The connect: the server's queue is full, the connect is never answered.
        testsupport::UnansweredListener server;
        SerialPort port;
        SerialOpenResult result = SerialOpenResult::Ok;
        std::atomic<bool> ended{false};
        std::thread opener([&] {
            result = port.open(server.url("rfc2217"));
            ended = true;
        });
        port.cancelOpen();
        EXPECT_TRUE(EndsAtOnce(opener, ended));
        EXPECT_EQ(result, SerialOpenResult::Cancelled);
        EXPECT_FALSE(port.isOpen());
        EXPECT_FALSE(lastNetworkPortProblem(server.url("rfc2217")).has_value())
            << problemOf(server.url("rfc2217")).toStdString();
        // Until its close the port stays given up; then it opens as any other.
        EXPECT_EQ(port.open(server.url("rfc2217")), SerialOpenResult::Cancelled);
        port.close();
        OwnServer good;
        std::thread serving([&] { good.accept(); });
        EXPECT_EQ(port.open(good.url("tcp")), SerialOpenResult::Ok);
        serving.join();
        port.close();
    }
    {
        // The negotiation: the server takes the connection and the client's first words, and
        // never says one.
        OwnServer silent;
        std::atomic<bool> helloSeen{false};
        std::thread serving([&] {
            silent.accept();
            silent.waitFor(QByteArray("\xff\xfb\x2c", 3)); // WILL COM-PORT
            helloSeen = true;
        });
        SerialPort port;
        SerialOpenResult result = SerialOpenResult::Ok;
        std::atomic<bool> ended{false};
        std::thread opener([&] {
            result = port.open(silent.url("rfc2217"));
            ended = true;
        });
        serving.join();
        EXPECT_TRUE(helloSeen);
        port.cancelOpen();
        EXPECT_TRUE(EndsAtOnce(opener, ended));
        EXPECT_EQ(result, SerialOpenResult::Cancelled);
        EXPECT_FALSE(port.isOpen());
    }
    {
        // The settings the opener applies next: the server takes the option and the purge,
        // then never answers a setting.
        OwnServer mute;
        std::atomic<bool> settingAsked{false};
        std::thread serving([&] {
            mute.accept();
            mute.send(QByteArray("\xff\xfd\x2c", 3));
            mute.waitFor(QByteArray("\xff\xfa\x2c\x0c", 4)); // the purge at open
            mute.send(QByteArray("\xff\xfa\x2c\x70\x03\xff\xf0", 7));
            mute.waitFor(QByteArray("\xff\xfa\x2c\x01", 4)); // the rate
            settingAsked = true;
        });
        SerialPort port;
        ASSERT_EQ(port.open(mute.url("rfc2217")), SerialOpenResult::Ok)
            << problemOf(mute.url("rfc2217")).toStdString();
        bool applied = true;
        std::atomic<bool> ended{false};
        std::thread applier([&] {
            applied = port.apply(SerialLineSettings{});
            ended = true;
        });
        serving.join();
        EXPECT_TRUE(settingAsked);
        port.cancelOpen();
        EXPECT_TRUE(EndsAtOnce(applier, ended));
        EXPECT_FALSE(applied);
        port.close();
        EXPECT_FALSE(port.isOpen());
    }
    detail::NetworkSerialLink::setTimesForTesting(20000, 3000);
}

} // namespace

namespace {

TEST(NetworkPortLineControl, TheBreakGoesToTheServerAndItsModemStateIsReported) {
    OwnServer server;
    std::atomic<bool> breakSeen{false};
    std::thread t([&] {
        server.accept();
        server.send(QByteArray("\xff\xfd\x2c", 3));
        server.waitFor(QByteArray("\xff\xfa\x2c\x0c", 4)); // the purge at open
        server.send(QByteArray("\xff\xfa\x2c\x70\x03\xff\xf0", 7));
        // NOTIFY-MODEMSTATE: CTS and DSR on, carrier and ring off.
        server.send(QByteArray("\xff\xfa\x2c\x6b\x30\xff\xf0", 7));
        // SET-CONTROL break on, then break off.
        server.waitFor(QByteArray("\xff\xfa\x2c\x05\x05\xff\xf0\xff\xfa\x2c\x05\x06\xff\xf0", 14));
        breakSeen = true;
    });
    SerialPort port;
    ASSERT_EQ(port.open(server.url("rfc2217")), SerialOpenResult::Ok)
        << problemOf(server.url("rfc2217")).toStdString();
    std::optional<SerialModemLines> lines;
    for (int i = 0; i < 500 && !lines; ++i) {
        lines = port.modemLines();
        if (!lines)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(lines.has_value()) << "the server's modem state never reached the port";
    EXPECT_EQ(*lines, (SerialModemLines{true, true, false, false}));
    EXPECT_TRUE(port.sendBreak(1));
    t.join();
    EXPECT_TRUE(breakSeen);
    port.close();
    EXPECT_FALSE(port.modemLines().has_value());
}

} // namespace
