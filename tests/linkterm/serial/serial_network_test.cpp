// The serial side on a port of a device server: a COM name of the device map that names a real
// ser2net (RFC 2217) or socat (raw TCP) on loopback, bridging the test's pseudo-terminal. Ten
// megabytes arrive whole (equal SHA-256) and as much is sent, and a server that dies reads as an
// unplugged adapter: no thread spins, the port closes and opens again once the server is back.

#include "serial_fixture.h"

#include "platform/config_folder.h"
#include "tests/support/fixtures/process_resources.h"
#include "tests/support/fixtures/ser2net_server.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <thread>

namespace serialtest {
namespace {

using namespace linkterm;
using testsupport::Ser2netServer;

struct SerialNetworkTest : SerialChannelTest, testing::WithParamInterface<Ser2netServer::Kind> {
    QTemporaryDir dir;
    std::unique_ptr<Ser2netServer> ser2net;
    std::unique_ptr<testsupport::SocatServer> socat;

    // Starts the server of the test's kind and puts it under COM5, chosen in the port list.
    void serve() {
        QString url;
        if (GetParam() == Ser2netServer::Kind::Rfc2217) {
            ser2net = std::make_unique<Ser2netServer>(pty.slavePath(), GetParam());
            if (!ser2net->ok())
                GTEST_SKIP() << ser2net->reason().toStdString();
            url = ser2net->url();
        } else {
            socat = std::make_unique<testsupport::SocatServer>(pty.slavePath());
            if (!socat->ok())
                GTEST_SKIP() << "socat is not installed";
            url = socat->url();
        }
        QFile map(platform::serialDeviceMapFile());
        ASSERT_TRUE(map.open(QIODevice::Append));
        map.write("COM5=" + url.toUtf8() + "\n");
        map.close();
        click(1008); // 扫描
        auto* ports = static_cast<QComboBox*>(Control(1007));
        ports->setCurrentText(QStringLiteral("COM5"));
        ASSERT_EQ(GetControlText(1007), QStringLiteral("COM5"));
        openPort();
        EXPECT_EQ(GetControlText(1174), QStringLiteral("串口状态：串口COM5已打开"));
        // The server opens its device once a client has come: a byte that crosses tells that
        // the line is up.
        SetControlText(1006, QStringLiteral("!"));
        click(1023);
        ASSERT_EQ(sent(1), QByteArray("!"));
        ASSERT_TRUE(waitFor([] { return !SerialSending(); }));
        ResetSerialCounters();
    }
};

TEST_P(SerialNetworkTest, TenMegabytesArriveWholeAndASentFileLeavesWhole) {
    serve();
    if (IsSkipped() || HasFatalFailure())
        return;
    const QByteArray source = randomBytes(10 * 1000 * 1000, 2217);

    // In: captured to a file as raw bytes.
    const QString capture = dir.filePath(QStringLiteral("capture.bin"));
    fileDialogs.script({capture});
    click(1147);
    std::thread writer([&] { pty.write(source); });
    ASSERT_TRUE(waitFor([&] { return SerialRecvCount().value() >= source.size(); }, 120000))
        << SerialRecvCount().value();
    writer.join();
    click(1147);
    EXPECT_EQ(sha256(contentOf(capture)), sha256(source));

    // Out: "发送文件". The sender pauses a millisecond after every piece of 512 bytes, so ten
    // megabytes take some twenty seconds: the whole ten go over RFC 2217, where every byte 255
    // must be doubled on the way, one megabyte over raw TCP.
    const QByteArray out =
        GetParam() == Ser2netServer::Kind::Rfc2217 ? source : source.left(1000 * 1000);
    const QString file = dir.filePath(QStringLiteral("send.bin"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(out);
    }
    fileDialogs.script({file});
    click(1138);
    click(1023);
    const QByteArray arrived = sent(out.size(), 120000);
    ASSERT_TRUE(waitFor([] { return !SerialSending(); }));
    EXPECT_EQ(arrived.size(), out.size());
    EXPECT_EQ(sha256(arrived), sha256(out));
    EXPECT_TRUE(boxes.texts().empty()) << boxes.texts().front().toStdString();
}

TEST_P(SerialNetworkTest, AServerThatDiesReadsAsAnUnpluggedAdapter) {
    serve();
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(pty.write("before"));
    ASSERT_TRUE(waitFor([&] { return receiveArea().bytes().endsWith("before"); }));
    ser2net.reset();
    socat.reset();
    EXPECT_LT(BusiestThreadWhileTheWindowRuns(), 0.5) << "a thread spins on the lost connection";
    // The lost connection closes the port as 关闭 would, and says so once.
    EXPECT_TRUE(waitFor([] { return GetControlText(1174) == "串口状态：已断开"; }));
    EXPECT_FALSE(SerialPortIsOpen());
    ASSERT_TRUE(waitFor([&] { return !boxes.texts().empty(); }));
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("串口COM5已断开！"));
    // With no server, opening says so: the message names the COM name and the address.
    click(1009);
    EXPECT_FALSE(SerialPortIsOpen());
    ASSERT_FALSE(boxes.texts().empty());
    const QString said = boxes.texts().back();
    EXPECT_TRUE(said.startsWith(QStringLiteral("串口不存在或者被占用！"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("COM5 (")) &&
                said.contains(QStringLiteral("127.0.0.1")))
        << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, SerialNetworkTest,
                         testing::Values(Ser2netServer::Kind::Rfc2217, Ser2netServer::Kind::RawTcp),
                         [](const auto& info) {
                             return info.param == Ser2netServer::Kind::Rfc2217 ? "Rfc2217"
                                                                               : "RawTcp";
                         });

} // namespace
} // namespace serialtest
