// The serial side on a port of a device server: a COM name of the device map that names a real
// ser2net (RFC 2217) or socat (raw TCP) on loopback, bridging the test's pseudo-terminal. Ten
// megabytes arrive whole (equal SHA-256) and as much is sent, and a server that dies reads as an
// unplugged adapter: no thread spins, the port closes and opens again once the server is back.
// A server that never answers leaves the window running while the open waits, and the open is
// given up by "关闭" or by closing the window.

#include "serial_fixture.h"

#include "platform/config_folder.h"
#include "tests/support/fixtures/process_resources.h"
#include "tests/support/fixtures/ser2net_server.h"
#include "tests/support/fixtures/silent_listeners.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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

// COM<number>=url appended to the device map, then chosen in the port list after a scan.
void ChooseNetworkPort(int number, const QString& url) {
    QFile map(platform::serialDeviceMapFile());
    ASSERT_TRUE(map.open(QIODevice::Append));
    map.write(QStringLiteral("COM%1=%2\n").arg(number).arg(url).toUtf8());
    map.close();
    static_cast<QAbstractButton*>(Control(1008))->click(); // 扫描
    static_cast<QComboBox*>(Control(1007))->setCurrentText(QStringLiteral("COM%1").arg(number));
    ASSERT_EQ(GetControlText(1007), QStringLiteral("COM%1").arg(number));
}

// Counts the paintings of a widget that happen while its text is the given one.
class PaintCounter : public QObject {
public:
    PaintCounter(QWidget* widget, QString text) : widget_(widget), text_(std::move(text)) {
        widget_->installEventFilter(this);
    }
    ~PaintCounter() override { widget_->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && GetControlText(1174) == text_)
            ++paints;
        return false;
    }

private:
    QWidget* widget_;
    QString text_;
};

// While an open waits for a server that never answers (its connect, or the negotiation of a
// connection that was made), the window runs: its timers fire and the status is painted as
// "串口状态：正在连接…" with "关闭" on the button. "关闭", or a close request of the window, gives
// the open up: no message (none comes until the connect time has passed, so a wait that ran
// out would show one), the port closed, the controls back, and the window's close carried out
// (its question asked) once the wait has ended. A good port opens right after.
TEST_F(SerialChannelTest, AnOpenThatWaitsLeavesTheWindowRunningAndIsGivenUp) {
    testsupport::UnansweredListener unanswered;
    testsupport::MuteListener mute;
    struct Case {
        const char* what;
        QString url;
        bool byClose;
    };
    const Case cases[] = {
        {"unanswered connect, 关闭", unanswered.url("rfc2217"), false},
        {"unanswered connect, window closed", unanswered.url("tcp"), true},
        {"unanswered negotiation, 关闭", mute.url("rfc2217"), false},
        {"unanswered negotiation, window closed", mute.url("rfc2217"), true},
    };
    int number = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChooseNetworkPort(number++, c.url);
        if (HasFatalFailure())
            return;
        boxes.clear();
        boxes.script({platform::MsgAnswer::No});
        const QString before = GetControlText(1174);
        PaintCounter painted(Control(1174), QStringLiteral("串口状态：正在连接…"));
        QString caption;
        bool listEnabled = true;
        // Gives the open up once the waiting status has been painted.
        QTimer giveUp;
        QObject::connect(&giveUp, &QTimer::timeout, [&] {
            if (painted.paints == 0)
                return;
            giveUp.stop();
            caption = GetControlText(1009);
            listEnabled = Control(1007)->isEnabled();
            if (c.byClose)
                dialog->close();
            else
                QTest::mouseClick(Control(1009), Qt::LeftButton);
            EXPECT_TRUE(boxes.texts().empty()); // a close's question waits for the open's end
        });
        giveUp.start(1);
        click(1009); // returns once the open has ended
        giveUp.stop();
        EXPECT_GT(painted.paints, 0);
        EXPECT_EQ(caption, QStringLiteral("关闭"));
        EXPECT_FALSE(listEnabled);
        EXPECT_FALSE(SerialPortIsOpen());
        EXPECT_EQ(GetControlText(1009), QStringLiteral("打开"));
        EXPECT_EQ(GetControlText(1174), QStringLiteral("串口状态：串口已关闭"))
            << before.toStdString();
        EXPECT_TRUE(Control(1007)->isEnabled());
        if (c.byClose) {
            EXPECT_TRUE(waitFor([&] { return !boxes.texts().empty(); }));
        }
        QApplication::processEvents();
        EXPECT_EQ(boxes.texts(), c.byClose ? std::vector<QString>{QStringLiteral("确定要退出吗？")}
                                           : std::vector<QString>{});
        EXPECT_TRUE(dialog->isVisible());
    }
    // Everything is usable after: the pseudo-terminal's port opens and carries bytes.
    static_cast<QComboBox*>(Control(1007))->setCurrentText(QStringLiteral("COM3"));
    openPort();
    EXPECT_EQ(GetControlText(1174), QStringLiteral("串口状态：串口COM3已打开"));
    ASSERT_TRUE(pty.write("after"));
    EXPECT_TRUE(waitFor([&] { return receiveArea().bytes().endsWith("after"); }));
    click(1009);
    EXPECT_FALSE(SerialPortIsOpen());
}

// A network open that fails says so as before, and puts back the status it found.
TEST_F(SerialChannelTest, AFailedNetworkOpenSaysWhyAndLeavesTheWindowAsItWas) {
    ChooseNetworkPort(
        6, QStringLiteral("rfc2217://127.0.0.1:%1").arg(testsupport::freeLoopbackPort()));
    if (HasFatalFailure())
        return;
    click(1009);
    EXPECT_FALSE(SerialPortIsOpen());
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("串口不存在或者被占用！")))
        << boxes.texts()[0].toStdString();
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("connection refused")) ||
                boxes.texts()[0].contains(QStringLiteral("连接被拒绝")))
        << boxes.texts()[0].toStdString();
    EXPECT_EQ(GetControlText(1174), QStringLiteral("串口状态：未打开"));
    EXPECT_EQ(GetControlText(1009), QStringLiteral("打开"));
    EXPECT_TRUE(Control(1007)->isEnabled());
}

} // namespace
} // namespace serialtest
