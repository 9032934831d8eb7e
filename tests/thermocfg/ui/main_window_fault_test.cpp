// The configuration tool against the faults of the field, on real pseudo-terminals in the
// serial device map; the test plays the module: the module goes away in the middle of a
// command, the line carries noise, and a thousand open and close cycles.

#include "platform/message_box.h"
#include "platform/serial_device_map.h"
#include "platform/settings_store.h"
#include "tests/support/fixtures/process_resources.h"
#include "tests/support/fixtures/pty_pair.h"
#include "tests/thermocfg/ui/support/allowed_ports_library.h"
#include "tests/thermocfg/ui/support/ui_test_support.h"
#include "thermocfg/ui/frm_main.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <thread>

using thermocfg::frmMain;
using uitest::Bytes;
using uitest::Find;
using uitest::MonitorText;
using uitest::Press;

namespace {

// The read of channel 1's temperature at station 1, and the module's answer of 23.5.
const QByteArray kReadRequest = Bytes({0x01, 0x03, 0x00, 0x29, 0x00, 0x01, 0x55, 0xC2});
const QByteArray kAnswer = Bytes({0x01, 0x03, 0x02, 0x00, 0xEB, 0xF8, 0x0B});

class MainWindowFaultTest : public testing::Test {
protected:
    void SetUp() override {
        uitest::ClearSettings();
        module = std::make_unique<testsupport::PtyPair>();
        ASSERT_TRUE(module->ok());
        platform::unregisterSerialDevice(1);
        ASSERT_EQ(platform::registerSerialDevice(module->slavePath(), 1), 1);
        uitest::AllowPorts({1});
        window = std::make_unique<frmMain>(uitest::AllowedPortsLibrary());
        window->show();
        window->Load();
        QObject::connect(window->comm(), &thermocfg::cComm::OnComm, [this] { ++answers; });
        Find<QLineEdit>(*window, QStringLiteral("Slaveaddr"))->setText(QStringLiteral("1"));
        Find<QComboBox>(*window, QStringLiteral("CHx"))->setCurrentIndex(1);
    }
    void TearDown() override {
        window.reset();
        platform::unregisterSerialDevice(1);
    }

    void Open() {
        auto* rates = Find<QComboBox>(*window, QStringLiteral("Combt"));
        rates->setCurrentIndex(rates->findText(QStringLiteral("9600")));
        Press(*window, QStringLiteral("cmdOpenPort"));
    }
    void Close() { Press(*window, QStringLiteral("cmdClosePort")); }
    QString Channel1() const { return Find<QLineEdit>(*window, QStringLiteral("CH1"))->text(); }

    // One read of channel 1 that the module answers; true when the window shows 23.5.
    bool ReadWorks() {
        Press(*window, QStringLiteral("Command8"));
        if (module->read(8) != kReadRequest)
            return false;
        module->write(kAnswer);
        return uitest::WaitFor([&] { return Channel1() == QStringLiteral("23.5"); });
    }
    // Until the answer after `before` completed answers has been collected and then decoded
    // or dropped.
    bool AnswerHandled(int before) {
        return uitest::WaitFor([&] { return answers > before; }) &&
               uitest::WaitFor([&] { return window->comm()->DataLen() == 0; });
    }

    platform::MessageBoxRecorder boxes;
    int answers = 0; // answers the port object completed (OnComm)
    std::unique_ptr<testsupport::PtyPair> module;
    std::unique_ptr<frmMain> window;
};

TEST_F(MainWindowFaultTest, TheModuleGoingAwayMidCommandLeavesTheNextCommandWorkingOnceItIsBack) {
    Open();
    ASSERT_TRUE(window->comm()->PortOpen());
    ASSERT_TRUE(ReadWorks());

    Press(*window, QStringLiteral("Command8"));
    const QString blank = Channel1();
    ASSERT_EQ(module->read(8), kReadRequest);
    const int before = answers;
    module->write(kAnswer.left(3)); // half an answer, then the cable is pulled
    ASSERT_TRUE(uitest::WaitFor([&] { return window->comm()->DataLen() == 3; }));
    module->hangUp();
    const int received = uitest::Count(MonitorText(*window), QStringLiteral("接收: "));
    ASSERT_TRUE(AnswerHandled(before));
    // The window says the port is gone, once, and closes it as the close button does.
    ASSERT_TRUE(uitest::WaitFor([&] { return !window->comm()->PortOpen(); }));
    QTest::qWait(300); // further polls say nothing more
    EXPECT_EQ(boxes.texts(), std::vector<QString>{QStringLiteral("串口COM1已断开!")});
    EXPECT_TRUE(Find<QPushButton>(*window, QStringLiteral("cmdOpenPort"))->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(*window, QStringLiteral("cmdClosePort"))->isEnabled());
    EXPECT_EQ(Channel1(), blank);
    EXPECT_EQ(uitest::Count(MonitorText(*window), QStringLiteral("接收: ")), received);
    Press(*window, QStringLiteral("Command23")); // the window answers
    EXPECT_EQ(MonitorText(*window), QStringLiteral(" "));
    boxes.clear();

    // The module is back (the adapter plugged in again, under the same name).
    module = std::make_unique<testsupport::PtyPair>();
    ASSERT_TRUE(module->ok());
    platform::unregisterSerialDevice(1);
    ASSERT_EQ(platform::registerSerialDevice(module->slavePath(), 1), 1);
    Open();
    ASSERT_TRUE(window->comm()->PortOpen());
    EXPECT_TRUE(ReadWorks());
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(MainWindowFaultTest, PortSettingsThatCannotBeKeptAreSaidOnceAndThePortStillOpens) {
    const QString ini = platform::settingsFolder() + QStringLiteral("/thermocfg.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0); // no regular file
    for (int i = 0; i < 2; ++i) {
        Open();
        EXPECT_TRUE(window->comm()->PortOpen());
        Close();
    }
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("串口设置无法保存到 ") + ini))
        << boxes.texts()[0].toStdString();
    EXPECT_FALSE(QFileInfo(ini).isFile());
    uitest::ClearSettings();
}

TEST_F(MainWindowFaultTest, LineNoiseIsDroppedAndTheNextCommandWorks) {
    std::mt19937 random(4802);
    QByteArray randomBytes;
    for (int i = 0; i < 600; ++i)
        randomBytes.append(static_cast<char>(random() & 0xFF));
    QByteArray huge = kAnswer.left(5);
    while (huge.size() < 30000)
        huge.append(static_cast<char>(random() & 0xFF));
    const struct {
        const char* what;
        QByteArray noise;
    } cases[] = {
        {"random bytes", randomBytes},
        {"a frame with a wrong CRC", Bytes({0x01, 0x03, 0x02, 0x00, 0xEC, 0xF8, 0x0B})},
        {"an answer of 30000 bytes", huge},
    };

    Open();
    ASSERT_TRUE(window->comm()->PortOpen());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Press(*window, QStringLiteral("Command8"));
        const QString blank = Channel1();
        ASSERT_EQ(module->read(8), kReadRequest);
        const int before = answers;
        const std::int64_t droppedBefore = window->comm()->DroppedBytes();
        const int received = uitest::Count(MonitorText(*window), QStringLiteral("接收: "));
        // The line fills faster than the tool reads: the noise goes out from a thread of its
        // own while the window keeps running.
        std::atomic<bool> written{false};
        std::thread line([&] {
            module->write(c.noise);
            written.store(true);
        });
        ASSERT_TRUE(uitest::WaitFor([&] { return written.load(); }, 60000));
        line.join();
        ASSERT_TRUE(AnswerHandled(before));
        EXPECT_EQ(Channel1(), blank);
        EXPECT_EQ(uitest::Count(MonitorText(*window), QStringLiteral("接收: ")), received)
            << "noise is never echoed as an answer";
        const std::int64_t beyondTheBuffer = c.noise.size() - thermocfg::cComm::kRecvBufferSize;
        if (beyondTheBuffer > 0) {
            EXPECT_GE(window->comm()->DroppedBytes() - droppedBefore, beyondTheBuffer);
        }
        EXPECT_TRUE(ReadWorks());
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(MainWindowFaultTest, AThousandOpenAndCloseCyclesLeaveDescriptorsAndThreadsAsTheyWere) {
    Open(); // the first open and read set up what lives for the run
    ASSERT_TRUE(ReadWorks());
    Close();
    // The buttons are clicked with the window hidden: painting a shown window starts threads
    // of Qt's own image pool, which come and go by themselves.
    window->hide();
    auto click = [&](const char* name) {
        Find<QPushButton>(*window, QString::fromLatin1(name))->click();
    };
    const int descriptors = testsupport::OpenFileDescriptorCount();
    const int threads = testsupport::ThreadCount();
    for (int cycle = 0; cycle < 1000; ++cycle) {
        click("cmdOpenPort");
        ASSERT_TRUE(window->comm()->PortOpen()) << "cycle " << cycle;
        if (cycle % 250 == 0) {
            click("Command8");
            ASSERT_EQ(module->read(8), kReadRequest) << "cycle " << cycle;
        }
        click("cmdClosePort");
        ASSERT_FALSE(window->comm()->PortOpen()) << "cycle " << cycle;
    }
    EXPECT_EQ(testsupport::OpenFileDescriptorCount(), descriptors);
    EXPECT_EQ(testsupport::ThreadCount(), threads);
    EXPECT_TRUE(boxes.shown().empty());
}

} // namespace
