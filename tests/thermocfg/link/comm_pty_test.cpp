/*
 * Drives cComm through the real serial calls over a pseudo-terminal, with the test itself
 * answering from the master end. One test goes through a whole session in order: map the slave
 * path to port 9, list the ports, open, send, receive, close. The steps build on each other, since
 * the mapping must exist before port 9 can be found and the port must be open before a frame can
 * travel.
 */
#include "thermocfg/link/comm.h"

#include "platform/serial_device_map.h"
#include "platform/serial_port.h"
#include "tests/support/fixtures/pty_pair.h"

#include <QSignalSpy>
#include <QTimer>

#include <termios.h>

#include <gtest/gtest.h>

using thermocfg::ByteArray;
using thermocfg::cComm;

namespace {

QByteArray bytes(const ByteArray& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

// The real serial library over a pseudo-terminal that the device map names COM9: the test
// plays the module on the master side.
TEST(CommOverPseudoTerminal, FrameOutAnswerInOnCommThenGetData) {
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_EQ(platform::registerSerialDevice(pty.slavePath(), 9), 9);

    cComm comm;
    QTimer timer;
    comm.InitObject(&timer);
    std::vector<std::int32_t> ports;
    comm.GetComPortList(ports);
    EXPECT_NE(std::find(ports.begin(), ports.end(), 9), ports.end());

    {
        // Held by another program: refused.
        platform::SerialPort holder;
        ASSERT_EQ(holder.open(pty.slavePath()), platform::SerialOpenResult::Ok);
        EXPECT_EQ(comm.OpenComm(9, 19200, 1, 0), 1);
        EXPECT_FALSE(comm.PortOpen());
    }
    ASSERT_EQ(comm.OpenComm(9, 19200, 1, 0), 0);
    // The line settings are read back through the master side: stop bit index 1 must show as
    // CSTOPB, which termios uses for two stop bits.
    termios t{};
    ASSERT_EQ(tcgetattr(pty.masterFd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B19200));
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);

    platform::SerialPort intruder;
    EXPECT_EQ(intruder.open(pty.slavePath()), platform::SerialOpenResult::Busy);

    const ByteArray request{0x01, 0x03, 0x00, 0x29, 0x00, 0x01, 0x55, 0xC2};
    QSignalSpy sent(&comm, &cComm::OnSend);
    comm.SendData(request);
    EXPECT_EQ(sent.count(), 1);
    EXPECT_EQ(pty.read(8), bytes(request));

    QSignalSpy answered(&comm, &cComm::OnComm);
    const ByteArray answer{0x01, 0x03, 0x02, 0x00, 0xEB, 0xF9, 0xC3};
    ASSERT_TRUE(pty.write(bytes(answer)));
    // The wait runs the event loop, which lets the timer poll the port until the silence after the
    // last byte completes the answer.
    ASSERT_TRUE(answered.wait(10000));
    EXPECT_EQ(comm.GetData(), answer);
    EXPECT_EQ(comm.DataLen(), 0);

    comm.CloseComm();
    EXPECT_FALSE(comm.PortOpen());
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(intruder.open(pty.slavePath()), platform::SerialOpenResult::Ok); // free again
    platform::unregisterSerialDevice(9);
}

} // namespace
