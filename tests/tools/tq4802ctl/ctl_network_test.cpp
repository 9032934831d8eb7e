// tq4802ctl over Modbus TCP and on several modules at once, as a user runs it: against libmodbus
// as an independent Modbus TCP server, against the simulated module's network listeners, against
// a scripted server for what a gateway may do wrong, and against ports that do not answer.

#include "platform/tcp_connection.h"
#include "tests/support/fixtures/own_network_namespace.h"
#include "tests/support/fixtures/pty_pair.h"
#include "tests/thermocfg/ui/support/sim_process.h"
#include "tests/thermocfg/ui/support/ui_test_support.h"
#include "tests/tools/tq4802ctl/support/ctl_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#ifdef TQ_HAVE_LIBMODBUS
#include "tests/support/fixtures/modbus_tcp_server.h"
#endif

namespace {

using ctltest::Ctl;
using ctltest::CtlRun;
using ctltest::Lines;

QString SimPath() {
    return QStringLiteral(TQ4802_SIM_PATH);
}

// tq4802-sim with network listeners (and, unless --no-pty is given, its pseudo-terminal): the
// URLs it printed, with the ports it got.
class NetworkSim {
public:
    explicit NetworkSim(const QStringList& options) {
        process_.start(SimPath(), options);
        if (!process_.waitForStarted(10000))
            return;
        const auto wanted = options.count(QStringLiteral("--listen"));
        static const QRegularExpression listening(QStringLiteral("listening on (\\S+)\\n"));
        while (urls_.size() < wanted && process_.waitForReadyRead(10000)) {
            out_ += QString::fromLocal8Bit(process_.readAllStandardOutput());
            urls_.clear();
            for (auto it = listening.globalMatch(out_); it.hasNext();)
                urls_ << it.next().captured(1);
        }
        static const QRegularExpression com(QStringLiteral("^COM(\\d+) "));
        if (const auto m = com.match(out_); m.hasMatch())
            comName_ = QStringLiteral("COM") + m.captured(1);
    }
    ~NetworkSim() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }
    bool ok() const { return !urls_.isEmpty(); }
    QString url(int i) const { return urls_.value(i); }
    QString comName() const { return comName_; }
    void Kill() {
        process_.kill();
        process_.waitForFinished(5000);
    }

private:
    QProcess process_;
    QString out_;
    QStringList urls_;
    QString comName_;
};

// A Modbus TCP server whose answers the test writes: script gets the number of the request
// (from 0) and the request, and gives the bytes to send back, or nullopt to close the
// connection.
class ScriptedServer {
public:
    using Script = std::function<std::optional<QByteArray>(int n, const QByteArray& request)>;
    explicit ScriptedServer(Script script) : script_(std::move(script)) {
        if (!listener_.listen(QStringLiteral("127.0.0.1"), 0))
            return;
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedServer() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    QString Url() const {
        return QStringLiteral("modbus-tcp://127.0.0.1:%1").arg(listener_.port());
    }

    // An answer to request: its transaction id moved by shift, protocol id as given, the PDU.
    static QByteArray Answer(const QByteArray& request, const QByteArray& pdu, int shift = 0,
                             char protocol = 0) {
        const int id =
            (static_cast<quint8>(request[0]) << 8 | static_cast<quint8>(request[1])) + shift;
        QByteArray out;
        out.append(static_cast<char>(id >> 8)).append(static_cast<char>(id & 0xFF));
        out.append('\0').append(protocol);
        out.append('\0').append(static_cast<char>(pdu.size() + 1)).append(request[6]);
        return out + pdu;
    }

private:
    void Serve() {
        std::unique_ptr<platform::TcpConnection> client;
        while (!stop_ && !client)
            client = listener_.accept(50);
        if (!client)
            return;
        QByteArray pending;
        int n = 0;
        while (!stop_) {
            char buffer[256];
            const int got = client->receive(buffer, sizeof buffer, 50);
            if (got == platform::TcpConnection::kEnded)
                return;
            pending.append(buffer, std::max(got, 0));
            while (pending.size() >= 6 && pending.size() >= 6 + static_cast<quint8>(pending[5])) {
                const QByteArray request = pending.left(6 + static_cast<quint8>(pending[5]));
                pending.remove(0, request.size());
                const auto answer = script_(n++, request);
                if (!answer)
                    return; // the connection closes with the client
                client->sendAll(answer->constData(), static_cast<int>(answer->size()), 2000);
            }
        }
    }

    Script script_;
    platform::TcpListener listener_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The PDU of a one-register read answer.
QByteArray WordPdu(int word) {
    return QByteArray::fromHex("0302") + QByteArray(1, static_cast<char>(word >> 8)) +
           QByteArray(1, static_cast<char>(word & 0xFF));
}

TEST(ModbusTcp, TheTransactionIdAndProtocolIdOfEveryAnswerAreChecked) {
    struct Case {
        const char* what;
        std::function<QByteArray(const QByteArray&)> answer;
        int exitCode;
        QString shown; // in standard output, or in standard error for a failure
    };
    const Case cases[] = {
        {"the right answer",
         [](const QByteArray& r) { return ScriptedServer::Answer(r, WordPdu(2222)); }, 0,
         QStringLiteral("id  2222")},
        {"a late answer to an earlier request first, then the right one",
         [](const QByteArray& r) {
             return ScriptedServer::Answer(r, WordPdu(1111), -1) +
                    ScriptedServer::Answer(r, WordPdu(2222));
         },
         0, QStringLiteral("id  2222")},
        {"only answers under another transaction id",
         [](const QByteArray& r) { return ScriptedServer::Answer(r, WordPdu(1111), 1); }, 3,
         QStringLiteral("no answer to reading id")},
        {"another protocol than Modbus",
         [](const QByteArray& r) { return ScriptedServer::Answer(r, WordPdu(2222), 0, 1); }, 3,
         QStringLiteral("no valid answer to reading id")},
        {"the module's refusal",
         [](const QByteArray& r) { return ScriptedServer::Answer(r, QByteArray::fromHex("8302")); },
         1, QStringLiteral("exception 2")},
    };
    for (const Case& c : cases) {
        ScriptedServer server([&](int, const QByteArray& r) { return c.answer(r); });
        const CtlRun run = Ctl({"--port", server.Url(), "--timeout", "500", "read", "id"});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err.toStdString();
        EXPECT_TRUE((c.exitCode == 0 ? run.out : run.err).contains(c.shown))
            << c.what << ": " << run.out.toStdString() << run.err.toStdString();
    }
}

TEST(ModbusTcp, AConnectionClosedMidReadEndsTheCommandWithAClearMessage) {
    ScriptedServer server([](int n, const QByteArray& r) -> std::optional<QByteArray> {
        if (n >= 2)
            return std::nullopt;
        return ScriptedServer::Answer(r, WordPdu(235));
    });
    const CtlRun run = Ctl({"--port", server.Url(), "read"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(Lines(run.out).size(), 2) << run.out.toStdString(); // what came before the end
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("reading ch1.type: the connection to %1 was lost").arg(server.Url())))
        << run.err.toStdString();
    EXPECT_EQ(Lines(run.err).size(), 1) << run.err.toStdString(); // said once
}

TEST(ModbusTcp, PortsThatCannotBeUsedGetAClearMessage) {
    int closedPort = 0;
    {
        platform::TcpListener gone;
        ASSERT_TRUE(gone.listen(QStringLiteral("127.0.0.1"), 0));
        closedPort = gone.port();
    }
    const QString refused = QStringLiteral("modbus-tcp://127.0.0.1:%1").arg(closedPort);
    struct Case {
        QString port;
        int exitCode;
        QString message;
    };
    const Case cases[] = {
        {refused, 3,
         QStringLiteral("cannot connect to %1: connection refused: nothing listens on port %2")
             .arg(refused)
             .arg(closedPort)},
        {QStringLiteral("modbus-tcp://127.0.0.1:99999"), 2, QStringLiteral("is not modbus-tcp://")},
        {QStringLiteral("modbus-tcp://"), 2, QStringLiteral("is not modbus-tcp://")},
        {QStringLiteral("modbus-tcp://host/path"), 2, QStringLiteral("is not modbus-tcp://")},
    };
    for (const Case& c : cases) {
        const CtlRun run = Ctl({"--port", c.port, "read", "id"});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.port.toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST(ModbusTcp, HostsThatCannotBeReachedGiveUpWithinTheBoundedTime) {
    // A neighbour that takes no part (a fixed link-layer address, no one behind it), and a
    // network without a route.
    RUN_IN_OWN_NETWORK_NAMESPACE(
        ({"ip link add mv0 type veth peer name mv1", "ip addr add 10.232.0.1/24 dev mv0",
          "ip link set mv0 up", "ip link set mv1 up",
          "ip neigh replace 10.232.0.2 lladdr 02:00:00:00:03:03 dev mv0 "
          "nud permanent"}),
        false);
    struct Case {
        const char* port;
        const char* message;
    };
    const Case cases[] = {
        {"modbus-tcp://10.232.0.2",
         "cannot connect to modbus-tcp://10.232.0.2:502: no connection within 400 ms"},
        {"modbus-tcp://10.99.0.1:1502",
         "cannot connect to modbus-tcp://10.99.0.1:1502: the host is unreachable"},
    };
    for (const Case& c : cases) {
        const CtlRun run = Ctl({"--port", c.port, "--timeout", "400", "read", "id"});
        EXPECT_EQ(run.exitCode, 3) << c.port;
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.message))) << run.err.toStdString();
    }
}

TEST(ModbusTcp, AHostNameWhoseNameServerIsSilentGivesUpWithinTheBound) {
    RUN_IN_OWN_NETWORK_NAMESPACE_WITH_MOUNTS((testsupport::SilentNameServer()), false, true);
    const CtlRun run =
        Ctl({"--port", "modbus-tcp://module-7.plant.example", "--timeout", "400", "read", "id"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("cannot connect to modbus-tcp://module-7.plant.example:502: the host name "
                       "module-7.plant.example was not resolved within 400 ms")))
        << run.err.toStdString();
}

class SimOnTheNetwork : public testing::Test {
protected:
    void SetUp() override {
        sim = std::make_unique<NetworkSim>(QStringList{"--no-pty", "--listen",
                                                       "modbus-tcp://127.0.0.1:0", "--listen",
                                                       "rtu-tcp://127.0.0.1:0"});
        ASSERT_TRUE(sim->ok());
    }
    std::unique_ptr<NetworkSim> sim;
};

TEST_F(SimOnTheNetwork, EveryCommandWorksOverModbusTcpAndTheUnitIdIsTheStation) {
    const QStringList port{"--port", sim->url(0)};
    const CtlRun write = Ctl(port + QStringList{"write", "ch2.type=K", "ch2.k=4321"});
    ASSERT_EQ(write.exitCode, 0) << write.err.toStdString();
    const CtlRun read = Ctl(port + QStringList{"--json", "read", "ch2.type", "ch2.k", "station"});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    const QJsonObject root = read.Json();
    EXPECT_EQ(root[QStringLiteral("port")].toString(), sim->url(0));
    const QJsonObject values = root[QStringLiteral("values")].toObject();
    EXPECT_EQ(values[QStringLiteral("ch2.type")][QStringLiteral("value")].toString(), "K");
    EXPECT_EQ(values[QStringLiteral("ch2.k")][QStringLiteral("value")].toInt(), 4321);

    const CtlRun other =
        Ctl(port + QStringList{"--station", "2", "--timeout", "300", "read", "id"});
    EXPECT_EQ(other.exitCode, 3);
    EXPECT_TRUE(other.err.contains(
        QStringLiteral("no answer to reading id from station 2 at %1").arg(sim->url(0))))
        << other.err.toStdString();

    const CtlRun restart = Ctl(port + QStringList{"restart"});
    EXPECT_EQ(restart.exitCode, 0) << restart.err.toStdString();
}

TEST_F(SimOnTheNetwork, SerialFramesOverTcpReachTheModuleThroughSocat) {
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        GTEST_SKIP() << "socat is not installed";
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("tty"));
    const QString target = sim->url(1).mid(QStringLiteral("rtu-tcp://").size());
    QProcess socat;
    socat.start(QStringLiteral("socat"),
                {QStringLiteral("pty,raw,echo=0,link=") + link, QStringLiteral("tcp:") + target});
    ASSERT_TRUE(uitest::WaitFor([&] { return QFileInfo::exists(link); }));
    ASSERT_EQ(Ctl({"--port", sim->url(0), "write", "ch4.b=3000"}).exitCode, 0);
    const CtlRun run = Ctl({"--port", link, "read", "ch4.b"});
    socat.terminate();
    socat.waitForFinished(5000);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("ch4.b  3000\n")); // the same module on both paths
}

TEST_F(SimOnTheNetwork, AWatchEndsWhenTheServerIsKilled) {
    QProcess watch;
    watch.setProcessEnvironment(ctltest::Environment(QStringLiteral("C.UTF-8")));
    watch.start(QStringLiteral(TQ4802CTL_PATH),
                {"--port", sim->url(0), "watch", "--interval", "50"});
    QByteArray out;
    ASSERT_TRUE(uitest::WaitFor([&] {
        out += watch.readAllStandardOutput();
        return out.contains('\n');
    }));
    sim->Kill();
    ASSERT_TRUE(watch.waitForFinished(30000)) << "the watch went on after its server was killed";
    EXPECT_EQ(watch.exitCode(), 3);
    EXPECT_TRUE(QString::fromUtf8(watch.readAllStandardError())
                    .contains(QStringLiteral("the connection to %1 was lost").arg(sim->url(0))));
}

TEST(ManyModules, LoadGoesToEveryModuleAndTheSilentOneFails) {
    NetworkSim onNetwork({"--no-pty", "--listen", "modbus-tcp://127.0.0.1:0"});
    ASSERT_TRUE(onNetwork.ok());
    uitest::SimProcess onPty({"--station", "7"});
    ASSERT_TRUE(onPty.ok());
    testsupport::PtyPair silent; // nobody answers on the other side
    ASSERT_TRUE(silent.ok());

    const QByteArray document = R"({"format": "tq4802-config", "version": 1,
        "channels": [{"channel": 1, "k": 4321}, {"channel": 3, "type": "K"}]})";
    const CtlRun run =
        Ctl({"--port", onNetwork.url(0), "--station", "1", "--port", onPty.comName(), "--station",
             "7", "--port", silent.slavePath(), "--station", "1", "load", "-"},
            QStringLiteral("C.UTF-8"), document);
    EXPECT_EQ(run.exitCode, 1);
    const QStringList lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3) << run.out.toStdString();
    const auto lineOf = [&](const QString& start) {
        for (const QString& line : lines)
            if (line.startsWith(start))
                return line;
        return QString();
    };
    // The document's entries in the order load writes them, then its summary.
    for (const QString& module :
         {onNetwork.url(0) + " station 1", onPty.comName() + " station 7"}) {
        const QString line = lineOf(module + ": ok: ");
        EXPECT_TRUE(line.contains("ch1.k: 1000 -> 4321") && line.contains("ch3.type: PT100 -> K") &&
                    line.endsWith("; 2 value(s) written; the module reads back as -"))
            << run.out.toStdString();
    }
    EXPECT_TRUE(lineOf(silent.slavePath() + " station 1: failed (exit 3): no answer to reading ch")
                    .contains(QStringLiteral("from station 1 on COM")))
        << run.out.toStdString();

    // Both answering modules hold the document now.
    const CtlRun check = Ctl({"--json", "--port", onNetwork.url(0), "--port", onPty.comName(),
                              "--station", "1", "--station", "7", "read", "ch1.k", "ch3.type"});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    const QStringList results = Lines(check.out);
    ASSERT_EQ(results.size(), 2);
    for (const QString& line : results) {
        const QJsonObject module = QJsonDocument::fromJson(line.toUtf8()).object();
        EXPECT_TRUE(module[QStringLiteral("ok")].toBool()) << line.toStdString();
        const QJsonObject values =
            module[QStringLiteral("result")][QStringLiteral("values")].toObject();
        EXPECT_EQ(values[QStringLiteral("ch1.k")][QStringLiteral("value")].toInt(), 4321);
        EXPECT_EQ(values[QStringLiteral("ch3.type")][QStringLiteral("value")].toString(), "K");
    }
}

TEST(ManyModules, AWatchMarksEveryLineWithItsModuleAndShowsTheCsvHeaderOnce) {
    NetworkSim first({"--no-pty", "--listen", "modbus-tcp://127.0.0.1:0"});
    NetworkSim second({"--no-pty", "--listen", "modbus-tcp://127.0.0.1:0", "--inputs", "0b0101"});
    ASSERT_TRUE(first.ok() && second.ok());
    const CtlRun run = Ctl({"--port", first.url(0), "--port", second.url(0), "watch", "--csv",
                            "--count", "2", "--interval", "50"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 5) << run.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("port,station,time,ch1.temp,ch2.temp,ch3.temp,ch4.temp,"
                                       "in1,in2,in3,in4"));
    for (const NetworkSim* sim : {&first, &second}) {
        const QString inputs =
            sim == &second ? QStringLiteral(",1,0,1,0") : QStringLiteral(",0,0,0,0");
        EXPECT_EQ(lines
                      .filter(QRegularExpression(QStringLiteral("^%1,1,[^,]+(,[0-9.]+){4}%2$")
                                                     .arg(QRegularExpression::escape(sim->url(0)))
                                                     .arg(inputs)))
                      .size(),
                  2)
            << run.out.toStdString();
    }
}

TEST(ManyModules, PortsAndStationsThatDoNotPairUpAreAUsageError) {
    struct Case {
        QStringList arguments;
        QString message;
        QByteArray input = {};
    };
    const Case cases[] = {
        {{"--port", "COM1", "--port", "COM2", "--station", "1", "--station", "2", "--station", "3",
          "read"},
         QStringLiteral("2 --port and 3 --station")},
        {{"--port", "COM1", "--port", "com1", "read"},
         QStringLiteral("com1 station 1 is named twice")},
        {{"--port", "COM1", "--port", "COM2", "scan"}, QStringLiteral("scan looks for one module")},
        {{"--port", "COM1", "--port", "COM2", "dump", "x.json"},
         QStringLiteral("dump of several modules goes to standard output")},
        // One station for every module of one line would leave none of them reachable.
        {{"--port", "COM1", "--station", "1", "--station", "2", "load", "-"},
         QStringLiteral("the document sets the station, and COM1 has several modules"),
         R"({"format": "tq4802-config", "version": 1, "station": 5})"},
    };
    for (const Case& c : cases) {
        const CtlRun run = Ctl(c.arguments, QStringLiteral("C.UTF-8"), c.input);
        EXPECT_EQ(run.exitCode, 2) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
}

#ifdef TQ_HAVE_LIBMODBUS

TEST(ModbusTcp, ALibmodbusServerIsReadAndWrittenAsTheSerialSlaveIs) {
    testsupport::ModbusTcpServer server;
    ASSERT_TRUE(server.ok());
    const std::pair<int, std::uint16_t> registers[] = {
        {0x0028, 235}, {0x0029, 0xF800}, {0x00DC, 0x00}, {0x0604, 40000}, {0x05F0, 3950}};
    for (const auto& [address, value] : registers)
        server.Set(address, value);
    const QStringList port{"--port", QStringLiteral("modbus-tcp://127.0.0.1:%1").arg(server.port()),
                           "--station", "9"};
    const CtlRun run = Ctl(
        port + QStringList{"--json", "read", "ch1.temp", "ch2.temp", "ch1.type", "ch1.k", "ch1.b"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject values = run.Json()[QStringLiteral("values")].toObject();
    const auto v = [&](const char* name) {
        return values[QString::fromLatin1(name)][QStringLiteral("value")];
    };
    EXPECT_EQ(v("ch1.temp").toDouble(), 23.5);
    EXPECT_TRUE(v("ch2.temp").isNull()); // the broken-sensor mark
    EXPECT_EQ(v("ch1.type").toString(), QStringLiteral("PT100"));
    EXPECT_EQ(v("ch1.k").toInt(), 40000);
    EXPECT_EQ(v("ch1.b").toInt(), 3950);
    EXPECT_EQ(server.lastUnitId(), 9);

    const CtlRun write = Ctl(port + QStringList{"write", "ch1.k=65535", "ch3.offset=-3276.8"});
    ASSERT_EQ(write.exitCode, 0) << write.err.toStdString();
    EXPECT_EQ(server.Register(0x0604), 65535);
    EXPECT_EQ(server.Register(0x01F6), 0x8000);
}

TEST(ModbusTcp, AnIpv6ServerIsReachedInBrackets) {
    testsupport::ModbusTcpServer server("::1");
    if (!server.ok())
        GTEST_SKIP() << "no IPv6 loopback here";
    server.Set(0x0021, 4711);
    const CtlRun run =
        Ctl({"--port", QStringLiteral("modbus-tcp://[::1]:%1").arg(server.port()), "read", "id"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("id  4711\n"));
}

#endif

} // namespace
