// The configuration tool's port listing over the real serial library and device map: the map is
// read once per listing, not once per probed number, and ports on the network are listed
// without connecting to them (a malformed or unreachable one among them).

#include "thermocfg/link/comm.h"

#include "platform/config_folder.h"
#include "platform/serial_device_map.h"
#include "tests/support/fixtures/pty_pair.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(PortListing, ReadsTheDeviceMapOnceAndListsNetworkPortsWithoutConnecting) {
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    platform::setSerialDiscoveryForTesting(
        [] { return std::vector<platform::DiscoveredSerialPort>{}; });
    QByteArray text;
    for (int i = 0; i < 20000; ++i)
        text += "# a long hand-written map, line " + QByteArray::number(i) + "\n";
    text += "COM2=" + pty.slavePath().toUtf8() + "\n";
    // Nothing listens there: a listing that connected would find it refused and leave it out.
    text += "COM7=rfc2217://127.0.0.1:1\n";
    text += "COM8=tcp://cabinet:notaport\n";
    QDir().mkpath(platform::configFolder());
    QFile f(platform::serialDeviceMapFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();

    thermocfg::cComm comm;
    std::vector<std::int32_t> ports;
    const long before = platform::serialDeviceMapReadCount();
    EXPECT_EQ(comm.GetComPortList(ports), 3);
    // One reading when the listing starts, and one more when discovery ran meanwhile.
    EXPECT_LE(platform::serialDeviceMapReadCount() - before, 3);
    EXPECT_EQ(ports, (std::vector<std::int32_t>{2, 7, 8}));
    // A listing outside a probe reads the map again.
    EXPECT_EQ(platform::serialDevicePath(2), pty.slavePath());
    EXPECT_GT(platform::serialDeviceMapReadCount() - before, 1);
    platform::setSerialDiscoveryForTesting({});
}

} // namespace
