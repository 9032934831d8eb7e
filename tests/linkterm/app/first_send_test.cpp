// The first single send after a fresh start goes out whole: many fresh starts of the terminal,
// each against a new pseudo-terminal, each sending 1000 bytes once. The far side reads all along
// in half of the starts, and only after the program has ended in the other half (what the device
// took stays there until it is read). Every byte arrives in order, and the sent counter (and
// what assistive technologies read of it) shows exactly what the device took.

#include "platform/serial_device_map.h"
#include "tests/support/fixtures/pty_pair.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

constexpr int kStarts = 20;
constexpr int kLength = 1000;

TEST(FirstSend, EveryFreshStartSendsTheWholeAreaAndCountsWhatTheDeviceTook) {
    QByteArray expected;
    for (int i = 0; i < kLength; ++i)
        expected.append(static_cast<char>('a' + i % 26));
    for (int start = 0; start < kStarts; ++start) {
        SCOPED_TRACE(start);
        testsupport::PtyPair pty;
        ASSERT_TRUE(pty.ok());
        QFile::remove(platform::serialDeviceMapFile());
        ASSERT_EQ(platform::registerSerialDevice(pty.slavePath(), 7), 7);

        QProcess terminal;
        terminal.setProcessChannelMode(QProcess::SeparateChannels);
        terminal.start(QStringLiteral(FIRST_SEND_DRIVER),
                       {QStringLiteral("COM7"), QString::number(kLength)});
        ASSERT_TRUE(terminal.waitForStarted());
        const bool readAllAlong = start % 2 == 0;
        QByteArray received;
        QElapsedTimer t;
        t.start();
        while (terminal.state() != QProcess::NotRunning && t.elapsed() < 60000) {
            if (readAllAlong)
                received.append(pty.readAvailable(5));
            terminal.waitForFinished(readAllAlong ? 1 : 20);
        }
        received.append(pty.readAvailable(50));
        ASSERT_EQ(terminal.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(terminal.exitCode(), 0) << terminal.readAllStandardError().toStdString();
        EXPECT_EQ(received.size(), kLength);
        EXPECT_EQ(received, expected);
        EXPECT_EQ(terminal.readAllStandardOutput().trimmed(), "1000 1000");
    }
    platform::unregisterSerialDevice(7);
}

} // namespace
