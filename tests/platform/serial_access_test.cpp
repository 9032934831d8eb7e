/*
 * Checks when a user is told that a serial device is closed to them for lack of permission, and
 * what that text holds. Pseudo-terminals stand in for serial devices, and DeniedDevice makes one
 * of them refuse to open. The hint is tried for a single path, joined to an error message, and
 * searched for over the ports in the device map.
 */
#include "platform/serial_access.h"

#include "platform/serial_device_map.h"
#include "platform/serial_port.h"
#include "tests/support/fixtures/denied_device.h"
#include "tests/support/fixtures/pty_pair.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace platform;

namespace {

constexpr char kBusyText[] = "串口不存在或者被占用！";

TEST(SerialAccessHint, NamesTheGroupOfADeviceTheUserMayNotOpen) {
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    testsupport::DeniedDevice denied(pty.slavePath());
    // Where the fixture cannot deny access it gives a reason, and the test is skipped, since the
    // open below would not be refused.
    if (!denied.skipReason().isEmpty())
        GTEST_SKIP() << denied.skipReason().toStdString();

    SerialPort port;
    EXPECT_EQ(port.open(pty.slavePath()), SerialOpenResult::AccessDenied);

    const QString hint = serialAccessHint(pty.slavePath());
    EXPECT_TRUE(hint.contains(pty.slavePath())) << hint.toStdString();
    EXPECT_TRUE(hint.contains(QStringLiteral("用户组 ") + denied.group())) << hint.toStdString();
    EXPECT_TRUE(hint.contains(QStringLiteral("usermod -aG ") + denied.group()))
        << hint.toStdString();

    // A blank line separates the original message from the hint.
    const QString message = withSerialAccessHint(QString::fromUtf8(kBusyText), pty.slavePath());
    EXPECT_EQ(message, QString::fromUtf8(kBusyText) + QStringLiteral("\n\n") + hint);
}

TEST(SerialAccessHint, SaysNothingForADeviceThatOpensIsHeldOrIsMissing) {
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    EXPECT_TRUE(serialAccessHint(pty.slavePath()).isEmpty());

    SerialPort holder; // busy is not a matter of permission
    ASSERT_EQ(holder.open(pty.slavePath()), SerialOpenResult::Ok);
    EXPECT_TRUE(serialAccessHint(pty.slavePath()).isEmpty());

    EXPECT_TRUE(serialAccessHint(QStringLiteral("/dev/no-such-serial-device")).isEmpty());
    EXPECT_TRUE(serialAccessHint(QString()).isEmpty());
    // Without a hint the message comes back unchanged, with no trailing blank line.
    EXPECT_EQ(withSerialAccessHint(QString::fromUtf8(kBusyText),
                                   QStringLiteral("/dev/no-such-serial-device")),
              QString::fromUtf8(kBusyText));
}

TEST(SerialAccessHint, FindsTheDeniedDeviceAmongTheMappedPorts) {
    // Discovery finds nothing and the old map file is removed, so the map holds just the two
    // terminals registered here and real adapters cannot affect the result.
    setSerialDiscoveryForTesting([] { return std::vector<DiscoveredSerialPort>{}; });
    QFile::remove(serialDeviceMapFile());
    testsupport::PtyPair open, closed;
    ASSERT_TRUE(open.ok() && closed.ok());
    ASSERT_EQ(registerSerialDevice(open.slavePath(), 1), 1);
    // A mapped port that can be opened gives no hint.
    EXPECT_TRUE(serialAccessHintForMappedDevices().isEmpty());

    ASSERT_EQ(registerSerialDevice(closed.slavePath(), 2), 2);
    testsupport::DeniedDevice denied(closed.slavePath());
    if (!denied.skipReason().isEmpty())
        GTEST_SKIP() << denied.skipReason().toStdString();
    // COM1 still opens, so the search must pass over it and return the same text as a direct query
    // for COM2's path.
    EXPECT_EQ(serialAccessHintForMappedDevices(), serialAccessHint(closed.slavePath()));
    EXPECT_FALSE(serialAccessHintForMappedDevices().isEmpty());
    setSerialDiscoveryForTesting({});
}

} // namespace
