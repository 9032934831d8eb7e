// Faults of the field on the serial side, through the window as the user meets them: the far
// side goes away (an adapter unplugged) while data floods in or while a periodic send runs,
// and a thousand open and close cycles.

#include "serial_fixture.h"
#include "tests/support/fixtures/process_resources.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace serialtest {
namespace {

using namespace linkterm;

struct SerialFaultTest : SerialChannelTest {
    // The adapter comes back: a new device under the same name.
    testsupport::PtyPair back;
    // The window noticed the adapter going away: the port closed as 关闭 closes it, the
    // status and one message say so.
    void expectClosedAsDisconnected() {
        ASSERT_TRUE(waitFor([] { return !SerialPortIsOpen(); })) << "the hang-up went unnoticed";
        EXPECT_TRUE(waitFor([] { return GetControlText(1174) == "串口状态：已断开"; }))
            << GetControlText(1174).toStdString();
        EXPECT_EQ(GetControlText(1009), "打开");
        EXPECT_TRUE(linkterm::Control(1007)->isEnabled()) << "the port list is free again";
        const auto texts = boxes.texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("串口COM3已断开！")), 1)
            << "said once";
    }
    void plugBackIn() {
        ASSERT_TRUE(back.ok());
        platform::unregisterSerialDevice(3);
        ASSERT_EQ(platform::registerSerialDevice(back.slavePath(), 3), 3);
    }
};

TEST_F(SerialFaultTest, UnplugDuringAFloodLeavesNoSpinningThreadAndThePortOpensAgain) {
    openPort();
    std::atomic<bool> unplug{false};
    std::thread adapter([&] {
        const QByteArray chunk(300, 'f');
        while (!unplug.load())
            if (::write(pty.masterFd(), chunk.constData(), chunk.size()) <= 0)
                QThread::usleep(200);
        pty.hangUp(); // in the middle of the flood
    });
    ASSERT_TRUE(waitFor([&] { return SerialRecvCount().value() > 3000; }));
    unplug.store(true);
    adapter.join();

    EXPECT_LT(BusiestThreadWhileTheWindowRuns(), 0.5) << "a thread spins on the dead device";
    const std::uint32_t atUnplug = SerialRecvCount().value();
    EXPECT_GT(atUnplug, 3000u);
    EXPECT_EQ(counter(1074), QString::number(atUnplug));
    expectClosedAsDisconnected();
    EXPECT_EQ(boxes.texts(), std::vector<QString>{QStringLiteral("串口COM3已断开！")});
    EXPECT_EQ(SerialRecvCount().value(), atUnplug) << "the counters stay";

    plugBackIn();
    openPort();
    ASSERT_TRUE(back.write("more"));
    EXPECT_TRUE(waitFor([&] { return receiveArea().bytes().endsWith("more"); }));
    EXPECT_EQ(SerialRecvCount().value(), atUnplug + 4);
}

TEST_F(SerialFaultTest, UnplugDuringAPeriodicSendLeavesNoSpinningThreadAndThePortOpensAgain) {
    openPort();
    SetControlText(1006, QStringLiteral("ping"));
    SetControlText(1051, QStringLiteral("20"));
    click(1067); // "循环发送"
    click(1023);
    ASSERT_EQ(sent(8), "pingping");
    pty.hangUp();

    EXPECT_LT(BusiestThreadWhileTheWindowRuns(), 0.5) << "a thread spins on the dead device";
    const std::uint32_t atUnplug = SerialSentCount().value();
    EXPECT_GE(atUnplug, 8u);
    expectClosedAsDisconnected();
    // The sender says why each period fails: the device failing, then the port closed (as after
    // 关闭).
    for (const QString& text : boxes.texts())
        EXPECT_TRUE(text == "发送数据失败!\n" || text == "串口COM3已断开！" ||
                    text == "未连接串口，无法发送数据")
            << text.toStdString();
    EXPECT_EQ(counter(1077), QString::number(atUnplug)) << "nothing counted that was not sent";

    click(1023); // stop
    EXPECT_FALSE(SerialSending());
    EXPECT_EQ(SerialSentCount().value(), atUnplug);

    plugBackIn();
    openPort();
    boxes.clear();
    click(1023);
    QByteArray arrived;
    EXPECT_TRUE(waitFor([&] {
        arrived.append(back.readAvailable(0));
        return arrived.size() >= 8;
    }));
    EXPECT_TRUE(arrived.startsWith("pingping"));
    click(1023);
    EXPECT_GT(SerialSentCount().value(), atUnplug);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(SerialFaultTest, AThousandOpenAndCloseCyclesLeaveDescriptorsAndThreadsAsTheyWere) {
    openPort(); // the first open sets up what lives for the run
    click(1009);
    // The cycles run with the window hidden: painting a shown window starts threads of Qt's
    // own image pool, which come and go by themselves.
    dialog->hide();
    const int descriptors = testsupport::OpenFileDescriptorCount();
    const int threads = testsupport::ThreadCount();
    for (int cycle = 0; cycle < 1000; ++cycle) {
        click(1009);
        ASSERT_TRUE(SerialPortIsOpen()) << "cycle " << cycle;
        if (cycle % 250 == 0) { // the port works in the middle of it all
            const std::uint32_t before = SerialRecvCount().value();
            ASSERT_TRUE(pty.write("x"));
            ASSERT_TRUE(waitFor([&] { return SerialRecvCount().value() == before + 1; }));
        }
        click(1009);
        ASSERT_FALSE(SerialPortIsOpen()) << "cycle " << cycle;
    }
    EXPECT_EQ(testsupport::OpenFileDescriptorCount(), descriptors);
    EXPECT_EQ(testsupport::ThreadCount(), threads);
    EXPECT_TRUE(boxes.shown().empty());
}

} // namespace
} // namespace serialtest
