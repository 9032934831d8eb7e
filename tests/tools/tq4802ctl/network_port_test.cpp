// The module on the network, as in a plant: tq4802-sim on its pseudo-terminal, bridged to
// loopback by a real ser2net (RFC 2217) or socat (raw TCP), and a COM name of the device map
// that names the server. The configuration tool's core (cComm over the serial library) and
// tq4802ctl read and write through it like through a local port; the faults a user meets are
// said with the COM name and the address.

#include "platform/config_folder.h"
#include "platform/serial_device_map.h"
#include "tests/support/fixtures/ser2net_server.h"
#include "tests/thermocfg/ui/support/sim_process.h"
#include "tests/thermocfg/ui/support/ui_test_support.h"
#include "thermocfg/link/comm.h"
#include "thermocfg/link/hex_codec.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using testsupport::Ser2netServer;
using thermocfg::ByteArray;

namespace {

struct CtlRun {
    int exitCode = -1;
    QString out;
    QString err;
};

CtlRun Ctl(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LANGUAGE"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TQ4802CTL_PATH), arguments);
    CtlRun run;
    if (!process.waitForStarted(10000) || !process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Adds "COM<n>=<address>" to the device map by hand, as a user does.
void MapLine(int com, const QString& address) {
    QDir().mkpath(platform::configFolder());
    QFile f(platform::serialDeviceMapFile());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(QStringLiteral("COM%1=%2\n").arg(com).arg(address).toUtf8());
}

class ModuleOnTheNetwork : public testing::Test {
protected:
    void SetUp() override {
        sim = std::make_unique<uitest::SimProcess>(QStringList{});
        if (uitest::SimProgram().isEmpty())
            GTEST_SKIP() << "tq4802-sim was not built";
        ASSERT_TRUE(sim->ok());
    }
    std::unique_ptr<uitest::SimProcess> sim;
};

// One request through cComm and the real serial library: the answer, or empty when none came.
ByteArray Exchange(thermocfg::cComm& comm, const ByteArray& request, int waitMs) {
    QSignalSpy answered(&comm, &thermocfg::cComm::OnComm);
    comm.SendData(request);
    if (!answered.wait(waitMs))
        return {};
    return comm.GetData();
}

TEST_F(ModuleOnTheNetwork, TheConfigurationToolsCoreReadsAndWritesOverRfc2217AtTheRateItSets) {
    Ser2netServer server(sim->devicePath(), Ser2netServer::Kind::Rfc2217);
    if (!server.ok())
        GTEST_SKIP() << server.reason().toStdString();
    MapLine(40, server.url());
    thermocfg::cComm comm;
    QTimer timer;
    comm.InitObject(&timer);
    std::vector<std::int32_t> ports;
    comm.GetComPortList(ports);
    EXPECT_NE(std::find(ports.begin(), ports.end(), 40), ports.end());

    const ByteArray readId{0x01, 0x03, 0x00, 0x21, 0x00, 0x01, 0xD4, 0x00};
    // At 19200 bit/s the module (at 9600) hears only noise and keeps silent ...
    ASSERT_EQ(comm.OpenComm(40, 19200, 0, 0), 0);
    EXPECT_TRUE(Exchange(comm, readId, 1500).empty());
    comm.CloseComm();
    // ... at its own rate it answers: the rate travelled to the line.
    ASSERT_EQ(comm.OpenComm(40, 9600, 0, 0), 0);
    const ByteArray answer = Exchange(comm, readId, 10000);
    ASSERT_EQ(answer.size(), 7u);
    EXPECT_EQ(answer[0], 0x01);
    EXPECT_EQ(answer[1], 0x03);
    EXPECT_TRUE(thermocfg::CheckCRC(answer, 7));
    // A write (K value of CH2 = 1000) is echoed.
    const ByteArray write{0x01, 0x06, 0x06, 0x05, 0x03, 0xE8, 0x99, 0xFD};
    EXPECT_EQ(Exchange(comm, write, 10000), write);
    comm.CloseComm();
}

TEST_F(ModuleOnTheNetwork, TheCommandLineToolReadsAndWritesOverRfc2217AndRawTcp) {
    Ser2netServer ser2net(sim->devicePath(), Ser2netServer::Kind::Rfc2217);
    if (!ser2net.ok())
        GTEST_SKIP() << ser2net.reason().toStdString();
    MapLine(41, ser2net.url());
    const CtlRun write = Ctl({"--port", "COM41", "write", "ch2.k=1050"});
    EXPECT_EQ(write.exitCode, 0) << write.err.toStdString();
    const CtlRun read = Ctl({"--port", "COM41", "--json", "read", "ch2.k", "station"});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    const QJsonObject values =
        QJsonDocument::fromJson(read.out.toUtf8()).object()[QStringLiteral("values")].toObject();
    EXPECT_EQ(values[QStringLiteral("ch2.k")].toObject()[QStringLiteral("value")].toInt(), 1050);
    // At another rate than the module's, over RFC 2217 the line follows: no answer.
    EXPECT_EQ(
        Ctl({"--port", "COM41", "--baud", "19200", "--timeout", "300", "read", "id"}).exitCode, 3);
    ser2net.kill(); // one client at a time on the pseudo-terminal

    testsupport::SocatServer socat(sim->devicePath(), QStringLiteral(",b9600"));
    if (!socat.ok())
        GTEST_SKIP() << "socat is not installed";
    MapLine(42, socat.url());
    const CtlRun raw = Ctl({"--port", "COM42", "read", "ch2.k"});
    EXPECT_EQ(raw.exitCode, 0) << raw.err.toStdString();
    EXPECT_TRUE(raw.out.contains(QLatin1String("1050"))) << raw.out.toStdString();
}

// The address itself as --port, without a line in the map: it is put there for the run only,
// and every command, the scan included, goes through it as through a COM name.
TEST_F(ModuleOnTheNetwork, TheCommandLineToolReachesADeviceServerByItsAddress) {
    Ser2netServer ser2net(sim->devicePath(), Ser2netServer::Kind::Rfc2217);
    if (!ser2net.ok())
        GTEST_SKIP() << ser2net.reason().toStdString();
    const auto mapBefore = platform::listSerialDevices();
    const CtlRun write = Ctl({"--port", ser2net.url(), "write", "ch2.k=1060"});
    EXPECT_EQ(write.exitCode, 0) << write.err.toStdString();
    const CtlRun read = Ctl({"--port", ser2net.url(), "--json", "read", "ch2.k"});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    const QJsonObject values =
        QJsonDocument::fromJson(read.out.toUtf8()).object()[QStringLiteral("values")].toObject();
    EXPECT_EQ(values[QStringLiteral("ch2.k")].toObject()[QStringLiteral("value")].toInt(), 1060);
    // The scan sets each rate on the server's line and finds the module at its own.
    const CtlRun scan = Ctl({"--port", ser2net.url(), "scan"});
    EXPECT_EQ(scan.exitCode, 0) << scan.err.toStdString();
    EXPECT_TRUE(scan.out.contains(QLatin1String("at 9600 bit/s"))) << scan.out.toStdString();
    const auto mapAfter = platform::listSerialDevices();
    ASSERT_TRUE(mapBefore && mapAfter);
    EXPECT_EQ(mapBefore->size(), mapAfter->size());
    ser2net.kill();

    testsupport::SocatServer socat(sim->devicePath(), QStringLiteral(",b9600"));
    if (!socat.ok())
        GTEST_SKIP() << "socat is not installed";
    // Over raw TCP the server fixes the rate: a scan would name a wrong one, and is refused
    // before it connects.
    const CtlRun rawScan = Ctl({"--port", socat.url(), "scan"});
    EXPECT_EQ(rawScan.exitCode, 2);
    EXPECT_TRUE(rawScan.err.contains(QLatin1String("scan cannot try rates over tcp://")))
        << rawScan.err.toStdString();
    const CtlRun raw = Ctl({"--port", socat.url(), "read", "ch2.k"});
    EXPECT_EQ(raw.exitCode, 0) << raw.err.toStdString();
    EXPECT_TRUE(raw.out.contains(QLatin1String("1060"))) << raw.out.toStdString();
}

// The faults of an address given as --port say what the map's lines say; a malformed one is
// an error of the command line.
TEST(NetworkPortMessages, AnAddressAsPortSaysWhatIsWrong) {
    const QString refused =
        QStringLiteral("tcp://127.0.0.1:%1").arg(testsupport::freeLoopbackPort());
    struct Case {
        QString address;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {refused, 3, "connection refused"},
        {QStringLiteral("rfc2217://cabinet"), 2, "malformed address: no port number"},
        {QStringLiteral("rfc2217://[fe80::1:2217"), 2, "closing bracket"},
        {QStringLiteral("rfc2217://no-such-host.invalid:2217"), 3, "does not resolve"},
        {QStringLiteral("udp://cabinet:4001"), 2, "--port takes a COM name"},
    };
    for (const Case& c : cases) {
        const CtlRun run = Ctl({"--port", c.address, "read", "id"});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.address.toStdString();
        EXPECT_TRUE(run.err.contains(c.address) && run.err.contains(QLatin1String(c.says)))
            << run.err.toStdString();
    }
}

TEST(NetworkPortMessages, NameTheComNameTheAddressAndWhatIsWrong) {
    const QString refused =
        QStringLiteral("rfc2217://127.0.0.1:%1").arg(testsupport::freeLoopbackPort());
    struct Case {
        int com;
        QString address;
        const char* says;
    };
    const Case cases[] = {
        {43, refused, "connection refused"},
        {44, QStringLiteral("rfc2217://cabinet"), "no port number"},
        {45, QStringLiteral("rfc2217://no-such-host.invalid:2217"), "does not resolve"},
    };
    for (const Case& c : cases)
        MapLine(c.com, c.address);
    for (const Case& c : cases) {
        const CtlRun run = Ctl({"--port", QStringLiteral("COM%1").arg(c.com), "read", "id"});
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_TRUE(run.err.contains(QStringLiteral("COM%1").arg(c.com)) &&
                    run.err.contains(c.address) && run.err.contains(QLatin1String(c.says)))
            << run.err.toStdString();
    }
}

} // namespace
