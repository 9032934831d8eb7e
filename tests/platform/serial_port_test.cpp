/*
 * Exercises platform::SerialPort against pseudo-terminals, covering opening and exclusivity, line
 * settings, timed reads and writes, and wake-ups across threads. The port under test opens the
 * slave end while the test holds the master, through which it plays the remote device and also
 * inspects the termios that really took effect. Blocking calls run in std::async tasks whose
 * futures are polled with a 20 second bound, so a call that fails to end shows up as a failed
 * assertion. Those futures are declared after the port and the pty, and their destructors join the
 * task, so a task never outlives the objects it uses.
 */
#include "platform/serial_port.h"

#include "tests/support/fixtures/pty_pair.h"

#include <QTemporaryFile>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The slave's termios as the master sees it (a pty master reports its slave's settings), so
// the test checks what reached the device, not what the port object believes.
termios deviceTermios(const testsupport::PtyPair& pty) {
    termios t{};
    EXPECT_EQ(tcgetattr(pty.masterFd(), &t), 0);
    return t;
}

TEST(SerialPortOpen, DistinguishesMissingNotSerialAndAlreadyOpen) {
    SerialPort port;
    EXPECT_EQ(port.open(QStringLiteral("/dev/no-such-serial-device")), SerialOpenResult::Missing);
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    // An ordinary file can be opened but is no terminal, which separates NotSerial from Missing.
    // The same object is used for all these opens, so a failed open must leave it closed and ready
    // for another try.
    EXPECT_EQ(port.open(file.fileName()), SerialOpenResult::NotSerial);
    EXPECT_FALSE(port.isOpen());

    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    EXPECT_EQ(port.open(pty.slavePath()), SerialOpenResult::Ok);
    // AlreadyOpen speaks of this object's own state; a different object holding the device gives
    // Busy, as the next test shows.
    EXPECT_EQ(port.open(pty.slavePath()), SerialOpenResult::AlreadyOpen);
    EXPECT_EQ(port.path(), pty.slavePath());
}

TEST(SerialPortOpen, ASecondOpenerIsRefusedInThisAndInAnotherProcess) {
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialPort first;
    ASSERT_EQ(first.open(pty.slavePath()), SerialOpenResult::Ok);

    SerialPort second;
    EXPECT_EQ(second.open(pty.slavePath()), SerialOpenResult::Busy);

    const QByteArray path = pty.slavePath().toLocal8Bit();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SerialPort other;
        // The open result travels to the parent as the exit status, which carries only the low 8
        // bits, so the enum values must stay within 0 to 255. _exit skips destructors and exit
        // handlers, so the child does not tear down its inherited copies of first and pty, nor run
        // on into the rest of the test program.
        _exit(static_cast<int>(other.open(QString::fromLocal8Bit(path))));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(SerialOpenResult::Busy));

    first.close();
    // The object refused earlier as Busy can be used again, so a refusal leaves nothing behind
    // that blocks a later open.
    EXPECT_EQ(second.open(pty.slavePath()), SerialOpenResult::Ok);
}

TEST(SerialPortOpen, CloseRestoresTheSettingsFoundAtOpen) {
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    termios before = deviceTermios(pty);
    // Canonical mode, echo and 1200 baud are set before the open because they differ from the raw
    // mode and the 115200 applied later; otherwise a close that restored nothing could pass.
    before.c_lflag |= ICANON | ECHO;
    cfsetospeed(&before, B1200);
    cfsetispeed(&before, B1200);
    ASSERT_EQ(tcsetattr(pty.masterFd(), TCSANOW, &before), 0);

    SerialPort port;
    ASSERT_EQ(port.open(pty.slavePath()), SerialOpenResult::Ok);
    EXPECT_EQ(deviceTermios(pty).c_lflag & (ICANON | ECHO), 0u); // raw while open
    // Two stop bits set CSTOPB while even parity leaves PARODD clear, so of the framing bits
    // compared at the end CSTOPB is the one this call can disturb.
    ASSERT_TRUE(port.apply({115200, 7, SerialParity::Even, SerialStopBits::Two}));
    port.close();

    const termios after = deviceTermios(pty);
    EXPECT_EQ(cfgetospeed(&after), speed_t(B1200));
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), tcflag_t(ICANON | ECHO));
    EXPECT_EQ(after.c_cflag & (PARODD | CSTOPB), before.c_cflag & (PARODD | CSTOPB));
}

struct LineCase {
    SerialLineSettings settings;
    tcflag_t cflag; // framing bits the device must show
};

// A pseudo-terminal keeps the rate, the stop bits, the parity kind and flow control but
// always carries 8 data bits without parity, so those two are left out of the comparison.
constexpr tcflag_t kPtyKeeps = PARODD | CMSPAR | CSTOPB | CRTSCTS;

TEST(SerialPortSettings, EveryRateDataBitsParityAndStopBitsReachTheDevice) {
    // Mark and space parity both use PARENB with CMSPAR, and PARODD tells them apart: set for
    // mark, clear for space. CSTOPB stands for 2 stop bits, or for 1.5 when there are 5 data bits.
    // The rates 43000, 56000, 128000 and 256000 have no B constant on Linux, so the loop compares
    // rates as plain numbers.
    const LineCase cases[] = {
        {{9600, 8, SerialParity::None, SerialStopBits::One}, CS8},
        {{300, 7, SerialParity::Odd, SerialStopBits::Two}, CS7 | PARENB | PARODD | CSTOPB},
        {{115200, 6, SerialParity::Even, SerialStopBits::One}, CS6 | PARENB},
        {{43000, 8, SerialParity::Mark, SerialStopBits::One}, CS8 | PARENB | CMSPAR | PARODD},
        {{56000, 8, SerialParity::Space, SerialStopBits::Two}, CS8 | PARENB | CMSPAR | CSTOPB},
        {{128000, 5, SerialParity::None, SerialStopBits::OneAndHalf}, CS5 | CSTOPB},
        {{256000, 8, SerialParity::None, SerialStopBits::One, SerialFlowControl::RtsCts},
         CS8 | CRTSCTS},
        {{921600, 8, SerialParity::Even, SerialStopBits::One}, CS8 | PARENB},
    };
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialPort port;
    ASSERT_EQ(port.open(pty.slavePath()), SerialOpenResult::Ok);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings.baudRate);
        ASSERT_TRUE(port.apply(c.settings));
        const termios t = deviceTermios(pty);
        // Both sides are masked, so the 300 baud row, CS7 | PARENB | PARODD | CSTOPB, is compared
        // as PARODD | CSTOPB, and the 921600 row as 0.
        EXPECT_EQ(t.c_cflag & kPtyKeeps, c.cflag & kPtyKeeps);
        EXPECT_EQ(port.baudRate(), c.settings.baudRate);
        const auto back = port.settings();
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->baudRate, c.settings.baudRate);
        EXPECT_EQ(back->flowControl, c.settings.flowControl);
        if (c.settings.dataBits != 5) { // read back as 8 bits on a pty: 1.5 shows as 2
            EXPECT_EQ(back->stopBits, c.settings.stopBits);
        }
    }
    // XON/XOFF lives in c_iflag, outside the c_cflag bits the table compares, so it is checked on
    // its own.
    ASSERT_TRUE(
        port.apply({9600, 8, SerialParity::None, SerialStopBits::One, SerialFlowControl::XonXoff}));
    const termios t = deviceTermios(pty);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
}

TEST(SerialPortSettings, ImpossibleCombinationsAreRefusedAndChangeNothing) {
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialPort port;
    ASSERT_EQ(port.open(pty.slavePath()), SerialOpenResult::Ok);
    ASSERT_TRUE(port.apply({19200, 8, SerialParity::None, SerialStopBits::One}));
    // The rules behind these rows: 1.5 stop bits only with 5 data bits, 2 stop bits never with 5,
    // data bits from 5 to 8, and a rate above zero. No row uses 19200, so a rate written before
    // the refusal would show in the check after the loop.
    const SerialLineSettings refused[] = {
        {9600, 8, SerialParity::None, SerialStopBits::OneAndHalf},
        {9600, 6, SerialParity::None, SerialStopBits::OneAndHalf},
        {9600, 5, SerialParity::None, SerialStopBits::Two},
        {9600, 4, SerialParity::None, SerialStopBits::One},
        {9600, 9, SerialParity::None, SerialStopBits::One},
        {0, 8, SerialParity::None, SerialStopBits::One},
    };
    for (const auto& s : refused) {
        EXPECT_FALSE(port.apply(s));
        EXPECT_EQ(port.errorState().lastErrno, EINVAL);
    }
    EXPECT_EQ(port.baudRate(), 19200u);

    SerialPort closed;
    EXPECT_FALSE(closed.apply({9600}));
    EXPECT_FALSE(closed.setDtr(true));
    // A closed port answers -1 even for a zero-length read, which keeps it distinct from an open
    // port with nothing waiting, which answers 0.
    EXPECT_EQ(closed.read(nullptr, 0), -1);
    EXPECT_EQ(closed.write("x", 1), -1);
    EXPECT_EQ(closed.bytesWaiting(), -1);
}

TEST(SerialPortSettings, ModemLinesOnADeviceWithoutThemCountAsSet) {
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialPort port;
    ASSERT_EQ(port.open(pty.slavePath()), SerialOpenResult::Ok);
    EXPECT_TRUE(port.setDtr(true));
    EXPECT_TRUE(port.setRts(true));
    EXPECT_TRUE(port.setDtr(false));
    EXPECT_TRUE(port.setRts(false));
    // Nor can it send a break, nor report its input lines: unknown, not an error.
    EXPECT_TRUE(port.sendBreak(5));
    EXPECT_EQ(port.modemLines(), std::nullopt);
    // The missing modem lines must not be recorded as an error, whereas the closed port below does
    // record EBADF.
    EXPECT_EQ(port.errorState().lastErrno, 0);
    // The line still carries data after the break.
    EXPECT_EQ(port.write("ok", 2), 2);
    EXPECT_EQ(pty.read(2, 2000), "ok");

    SerialPort closed;
    EXPECT_FALSE(closed.sendBreak(5));
    EXPECT_EQ(closed.errorState().lastErrno, EBADF);
    EXPECT_EQ(closed.modemLines(), std::nullopt);
}

TEST(SerialPortIo, BytesTravelBothWaysAndAreCountedWhileWaiting) {
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialPort port;
    ASSERT_EQ(port.open(pty.slavePath()), SerialOpenResult::Ok);
    ASSERT_TRUE(port.apply({9600}));

    // All 256 values are sent because a terminal that is not raw alters some of them: output
    // processing can turn 0x0A into 0x0D 0x0A, and 0x03 can be taken as an interrupt on input.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    EXPECT_EQ(port.write(all.constData(), all.size()), all.size());
    EXPECT_EQ(pty.read(all.size()), all);

    char buf[512];
    EXPECT_EQ(port.read(buf, sizeof buf), 0); // nothing waiting, no time-outs: at once
    ASSERT_TRUE(pty.write(all));
    // Bytes written to the master may take a moment to reach the slave's queue, so this polls for
    // up to 200 x 10 ms. The read below has no time-outs and takes only what is already waiting,
    // so it must not start before all 256 are there.
    for (int i = 0; i < 200 && port.bytesWaiting() < all.size(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(port.bytesWaiting(), all.size());
    EXPECT_EQ(port.errorState().inputQueue, all.size());
    EXPECT_EQ(port.read(buf, sizeof buf), all.size());
    EXPECT_EQ(QByteArray(buf, all.size()), all);
    EXPECT_EQ(port.bytesWaiting(), 0);
}

TEST(SerialPortIo, ReadWaitsWithinItsTimeOutsForTheRequestedCount) {
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialPort port;
    ASSERT_EQ(port.open(pty.slavePath()), SerialOpenResult::Ok);
    // The first value is the interval time-out and the last the constant part of the total. With
    // the interval at 0, silence between bytes does not end the read; only the full count or 30
    // seconds does.
    port.setReadTimeouts({0, 0, 30000});

    auto reader = std::async(std::launch::async, [&] {
        char buf[6] = {};
        const auto n = port.read(buf, sizeof buf);
        return QByteArray(buf, n < 0 ? 0 : int(n));
    });
    ASSERT_TRUE(pty.write("abc"));
    // The pause splits the data into two bursts. A 20 ms interval, as used further down, could end
    // the read here with just "abc".
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(pty.write("def"));
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(reader.get(), QByteArray("abcdef")); // whole count, across two bursts

    // Interval time-out: after the first burst, silence ends the read with what came.
    port.setReadTimeouts({20, 0, 30000});
    auto partial = std::async(std::launch::async, [&] {
        char buf[64];
        return port.read(buf, sizeof buf);
    });
    ASSERT_TRUE(pty.write("xy"));
    // The 20 second bound is below the read's 30 second total, so only the interval time-out can
    // end this read in time: 2 of the 64 bytes asked for arrive, then 20 ms of silence.
    ASSERT_EQ(partial.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(partial.get(), 2);

    port.setReadTimeouts({0, 0, 10});
    char buf[4];
    EXPECT_EQ(port.read(buf, sizeof buf), 0); // total time-out, nothing came
}

TEST(SerialPortIo, WriteGivesUpAtItsTotalTimeOut) {
    testsupport::PtyPair pty; // nobody reads the master, so the queue fills up
    ASSERT_TRUE(pty.ok());
    SerialPort port;
    ASSERT_EQ(port.open(pty.slavePath()), SerialOpenResult::Ok);
    port.setWriteTimeouts({0, 200});
    EXPECT_EQ(port.writeTimeouts().totalConstantMs, 200u);
    const QByteArray big(4 * 1024 * 1024, 'x');
    const auto n = port.write(big.constData(), big.size());
    // A timed-out write returns the count it managed to queue, not -1; the time-out itself is
    // visible only in lastErrno.
    EXPECT_GE(n, 0);
    EXPECT_LT(n, big.size());
    EXPECT_EQ(port.errorState().lastErrno, ETIMEDOUT);
}

TEST(SerialPortIo, CloseWakesAReaderAndAWriterOnOtherThreads) {
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialPort port;
    ASSERT_EQ(port.open(pty.slavePath()), SerialOpenResult::Ok);
    // Ten minutes is far beyond the 20 second waits below, so the read cannot end by its own
    // time-out and pass for one woken by the close.
    port.setReadTimeouts({0, 0, 600000});
    port.setWriteTimeouts({0, 0}); // no limit: only the close ends it
    auto reader = std::async(std::launch::async, [&] {
        char buf[16];
        return port.read(buf, sizeof buf);
    });
    auto writer = std::async(std::launch::async, [&] {
        const QByteArray big(4 * 1024 * 1024, 'y');
        return port.write(big.constData(), big.size());
    });
    // Gives both tasks time to enter their calls. A read that started only after the close would
    // return -1, not the 0 expected of one that the close woke.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    port.close();
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    ASSERT_EQ(writer.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(reader.get(), 0);
    EXPECT_LT(writer.get(), 4 * 1024 * 1024);
    EXPECT_FALSE(port.isOpen());
}

TEST(SerialPortIo, WaitReadableReturnsWhenDataComesOrThePortCloses) {
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialPort port;
    ASSERT_EQ(port.open(pty.slavePath()), SerialOpenResult::Ok);
    EXPECT_FALSE(port.waitReadable(10)); // nothing came
    auto waiter = std::async(std::launch::async, [&] { return port.waitReadable(600000); });
    ASSERT_TRUE(pty.write("a"));
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(waiter.get());
    char buf[4];
    // waitReadable leaves the byte in the queue. Reading it here empties the queue, so the next
    // wait really blocks until the close.
    EXPECT_EQ(port.read(buf, sizeof buf), 1);
    auto closed = std::async(std::launch::async, [&] { return port.waitReadable(600000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    port.close();
    ASSERT_EQ(closed.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_FALSE(closed.get());
}

TEST(SerialPortIo, AHangUpIsReportedAsDeviceGone) {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    // The pair is opened by hand because the test must close the master itself while the port
    // still holds the slave.
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::close(slave);
    SerialPort port;
    ASSERT_EQ(port.open(QString::fromLocal8Bit(name)), SerialOpenResult::Ok);
    EXPECT_FALSE(port.errorState().deviceGone);
    ::close(master); // the other end goes away, as an unplugged adapter does
    // With a 5 second total, a read that missed the hang-up would time out and return 0, so the -1
    // below can only come from the lost device.
    port.setReadTimeouts({0, 0, 5000});
    char buf[4];
    EXPECT_EQ(port.read(buf, sizeof buf), -1);
    EXPECT_TRUE(port.errorState().deviceGone);
}

} // namespace
