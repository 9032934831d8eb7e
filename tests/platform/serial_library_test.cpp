#include "platform/serial_library.h"

#include "platform/network_port_problem.h"
#include "platform/serial_device_map.h"
#include "platform/serial_port.h"
#include "platform/serial_port_network.h"
#include "tests/support/fixtures/pty_pair.h"
#include "tests/support/fixtures/silent_listeners.h"

#include <QFile>

#include <termios.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace platform;

namespace {

constexpr int kCom = 5;

// A pseudo-terminal registered as COM5 for the library, with the library's port closed again
// at the end of each test.
class SerialLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        ASSERT_EQ(registerSerialDevice(pty.slavePath(), kCom), kCom);
    }
    void TearDown() override {
        lib.sio_close(kCom);
        unregisterSerialDevice(kCom);
    }
    termios device() const {
        termios t{};
        EXPECT_EQ(tcgetattr(pty.masterFd(), &t), 0);
        return t;
    }

    testsupport::PtyPair pty;
    const SerialLibrary& lib = serialLibrary();
};

TEST_F(SerialLibraryTest, OpenIsExclusiveAndClosedPortsAreRefused) {
    EXPECT_EQ(lib.sio_open(kCom + 1), kSioBadPort); // not in the map
    EXPECT_EQ(lib.sio_open(0), kSioBadPort);
    EXPECT_EQ(lib.sio_getbaud(kCom), kSioBadPort);
    char buf[4];
    EXPECT_EQ(lib.sio_read(kCom, buf, 4), kSioBadPort);

    ASSERT_EQ(lib.sio_open(kCom), kSioOk);
    EXPECT_EQ(lib.sio_open(kCom), kSioOpenFail);
    SerialPort other;
    EXPECT_EQ(other.open(pty.slavePath()), SerialOpenResult::Busy);
    EXPECT_EQ(device().c_lflag & (ICANON | ECHO), 0u); // raw

    EXPECT_EQ(lib.sio_close(kCom), kSioOk);
    EXPECT_EQ(lib.sio_close(kCom), kSioBadPort);
    EXPECT_EQ(lib.sio_write(kCom, "x", 1), kSioBadPort);
    EXPECT_EQ(other.open(pty.slavePath()), SerialOpenResult::Ok);
    EXPECT_EQ(lib.sio_open(kCom), kSioOpenFail); // held by another opener
}

TEST_F(SerialLibraryTest, EveryRateCodeAndModeWordReachTheDevice) {
    ASSERT_EQ(lib.sio_open(kCom), kSioOk);
    for (int code = 0; code < 20; ++code) {
        ASSERT_EQ(lib.sio_ioctl(kCom, code, kSioBits8 | kSioStop1), kSioOk) << code;
        EXPECT_EQ(lib.sio_getbaud(kCom), kSioBaudTable[code]);
    }
    struct ModeCase {
        int mode;
        tcflag_t cflag; // of PARODD | CMSPAR | CSTOPB (a pty drops the rest)
    };
    for (const auto& c :
         {ModeCase{0x03, 0}, ModeCase{0x0B, PARODD}, ModeCase{0x1B, 0}, ModeCase{0x07, CSTOPB},
          ModeCase{0x0F, PARODD | CSTOPB}, ModeCase{0x1F, CSTOPB}, ModeCase{0x2B, PARODD | CMSPAR},
          ModeCase{0x3B, CMSPAR}, ModeCase{0x04, CSTOPB} /* 5 bits: 1.5 */}) {
        ASSERT_EQ(lib.sio_ioctl(kCom, 12, c.mode), kSioOk) << c.mode;
        EXPECT_EQ(device().c_cflag & (PARODD | CMSPAR | CSTOPB), c.cflag) << c.mode;
    }
    for (const auto& [code, mode] : std::vector<std::pair<int, int>>{
             {20, 0x03}, {-1, 0x03}, {12, 0x10}, {12, 0x30}, {12, 0x43}}) {
        EXPECT_EQ(lib.sio_ioctl(kCom, code, mode), kSioBadParm) << code << " " << mode;
    }
    EXPECT_EQ(lib.sio_getbaud(kCom), 9600);
}

TEST_F(SerialLibraryTest, FlowControlMaskSurvivesALaterRateChange) {
    ASSERT_EQ(lib.sio_open(kCom), kSioOk);
    ASSERT_EQ(lib.sio_flowctrl(kCom, kSioFlowCtsRts), kSioOk);
    EXPECT_NE(device().c_cflag & CRTSCTS, 0u);
    ASSERT_EQ(lib.sio_ioctl(kCom, 13, kSioBits8), kSioOk);
    EXPECT_NE(device().c_cflag & CRTSCTS, 0u);
    ASSERT_EQ(lib.sio_flowctrl(kCom, kSioFlowXonXoff), kSioOk);
    termios t = device();
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
    ASSERT_EQ(lib.sio_flowctrl(kCom, 0), kSioOk);
    t = device();
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(lib.sio_flowctrl(kCom, 0x10), kSioBadParm);
    EXPECT_EQ(lib.sio_DTR(kCom, 1), kSioOk); // a pty has no modem lines: success
    EXPECT_EQ(lib.sio_RTS(kCom, 1), kSioOk);
}

// The configuration tool may set the flow control on one thread while another changes the rate,
// which puts the stored flow control back: whatever the interleaving, the device ends with the
// flow control that was set last.
TEST_F(SerialLibraryTest, FlowControlSetWhileTheRateChangesOnAnotherThreadIsKept) {
    ASSERT_EQ(lib.sio_open(kCom), kSioOk);
    for (int round = 0; round < 20; ++round) {
        std::thread rates([&] {
            for (int i = 0; i < 50; ++i)
                EXPECT_EQ(lib.sio_ioctl(kCom, i % 2 ? 13 : 16, kSioBits8), kSioOk);
        });
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(lib.sio_flowctrl(kCom, i % 2 ? kSioFlowXonXoff : kSioFlowCtsRts), kSioOk);
        EXPECT_EQ(lib.sio_flowctrl(kCom, kSioFlowCtsRts), kSioOk);
        rates.join();
        const termios t = device();
        ASSERT_NE(t.c_cflag & CRTSCTS, 0u) << "round " << round;
        ASSERT_EQ(t.c_iflag & (IXON | IXOFF), 0u) << "round " << round;
    }
}

TEST_F(SerialLibraryTest, WriteAndNonBlockingRead) {
    ASSERT_EQ(lib.sio_open(kCom), kSioOk);
    const char frame[] = {0x01, 0x03, 0x00, 0x29, 0x00, 0x01, 0x55, 0x02};
    EXPECT_EQ(lib.sio_write(kCom, frame, 8), 8);
    EXPECT_EQ(pty.read(8), QByteArray(frame, 8));

    char buf[1024];
    EXPECT_EQ(lib.sio_read(kCom, buf, 1024), 0);
    ASSERT_TRUE(pty.write(QByteArray("\x01\x03\x02\x00\xEB", 5)));
    int got = 0;
    for (int i = 0; i < 200 && got < 5; ++i) {
        const int n = lib.sio_read(kCom, buf + got, 1024 - got);
        ASSERT_GE(n, 0);
        got += n;
        if (got < 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(QByteArray(buf, got), QByteArray("\x01\x03\x02\x00\xEB", 5));
}

TEST_F(SerialLibraryTest, WriteHonoursTheWriteTimeOut) {
    ASSERT_EQ(lib.sio_open(kCom), kSioOk);
    ASSERT_EQ(lib.sio_SetWriteTimeouts(kCom, 150), kSioOk);
    std::uint32_t ms = 0;
    ASSERT_EQ(lib.sio_GetWriteTimeouts(kCom, &ms), kSioOk);
    EXPECT_EQ(ms, 150u);
    // Nobody reads the other end, so the queue fills and the rest waits for the time-out.
    const std::vector<char> big(4 * 1024 * 1024, 'z');
    const int n = lib.sio_write(kCom, big.data(), int(big.size()));
    EXPECT_GE(n, 0);
    EXPECT_LT(n, int(big.size()));
}

} // namespace

namespace {

// Hardware plugged in after the map was last written gets its COM number when the library
// is asked for a port it does not know yet.
TEST(SerialLibraryDiscovery, APortNotYetInTheMapIsLookedForAmongTheHardware) {
    testsupport::PtyPair adapter; // stands in for a USB adapter that discovery finds
    ASSERT_TRUE(adapter.ok());
    const QString path = adapter.slavePath();
    QFile::remove(serialDeviceMapFile()); // a map that does not know the adapter yet
    setSerialDiscoveryForTesting([path] {
        return std::vector<DiscoveredSerialPort>{{path, path}};
    });
    const SerialLibrary& lib = serialLibrary();
    EXPECT_EQ(lib.sio_open(1), kSioOk);
    EXPECT_EQ(serialDevicePath(1), path);
    lib.sio_close(1);
    setSerialDiscoveryForTesting({});
    unregisterSerialDevice(1);
}

// A port of a server that never answers its connect, given up: before its open begins and
// while it waits, the open fails at once, with nothing recorded as wrong with the port (the
// bounds are long, so a wait that ran out would record it); once the port has been closed,
// its open waits for the server again and says so when a short bound runs out.
TEST(SerialLibraryNetwork, AGivenUpOpenEndsAtOnceUntilThePortIsClosed) {
    detail::NetworkSerialLink::setTimesForTesting(60000, 60000);
    testsupport::UnansweredListener server;
    const QString url = server.url("tcp");
    constexpr int kNetworkCom = 8;
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_EQ(registerSerialDevice(pty.slavePath(), kCom), kCom); // makes the map
    {
        QFile map(serialDeviceMapFile());
        ASSERT_TRUE(map.open(QIODevice::Append));
        map.write(QStringLiteral("COM%1=%2\n").arg(kNetworkCom).arg(url).toUtf8());
    }
    const SerialLibrary& lib = serialLibrary();
    EXPECT_TRUE(lib.sio_remote(kNetworkCom));
    EXPECT_FALSE(lib.sio_remote(kCom));

    lib.sio_cancelopen(kNetworkCom); // before the open begins
    EXPECT_EQ(lib.sio_open(kNetworkCom), kSioOpenFail);
    EXPECT_EQ(lib.sio_open(kNetworkCom), kSioOpenFail) << "until the port is closed";

    std::atomic<int> result{kSioOk};
    std::thread opener([&] { result = lib.sio_open(kNetworkCom); });
    lib.sio_cancelopen(kNetworkCom); // under way, or about to begin
    opener.join();
    EXPECT_EQ(result.load(), kSioOpenFail);
    EXPECT_FALSE(lastNetworkPortProblem(url).has_value());

    lib.sio_close(kNetworkCom);
    detail::NetworkSerialLink::setTimesForTesting(300, 300);
    EXPECT_EQ(lib.sio_open(kNetworkCom), kSioBadPort); // an unreachable host reads as absent
    EXPECT_TRUE(lastNetworkPortProblem(url).has_value());
    detail::NetworkSerialLink::setTimesForTesting(20000, 3000);
    lib.sio_close(kNetworkCom);
    unregisterSerialDevice(kNetworkCom);
    unregisterSerialDevice(kCom);
}

} // namespace
