// Which program holds a serial device: the lock's owner as the system's table of locks tells.

#include "platform/port_holder.h"
#include "platform/pseudo_terminal.h"
#include "platform/serial_port.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

using namespace platform;

TEST(PortHolder, LockLinesAreReadAndWaitersAndOtherFormsSkipped) {
    // The field 00:1a:87 is major, minor and inode: the first two are hexadecimal and the inode is
    // decimal, so the minor is 0x1a (26) and the inode stays 87.
    const auto held =
        parseLockLine(QStringLiteral("1: FLOCK  ADVISORY  WRITE 4321 00:1a:87 0 EOF"));
    ASSERT_TRUE(held);
    EXPECT_EQ(held->pid, 4321);
    EXPECT_EQ(held->major, 0u);
    EXPECT_EQ(held->minor, 0x1au);
    EXPECT_EQ(held->inode, 87u);
    // The arrow marks a process still waiting for a lock, which holds nothing; in the last line
    // the process id is not a number.
    for (const char* line : {"1: -> FLOCK  ADVISORY  WRITE 99 00:05:3 0 EOF", "", "garbage",
                             "2: POSIX  ADVISORY  READ x 00:05:3 0 EOF"})
        EXPECT_FALSE(parseLockLine(QString::fromLatin1(line))) << line;
}

TEST(PortHolder, TheProgramThatHoldsAnOpenPortIsNamed) {
    if (!QFile::exists(QStringLiteral("/proc/locks")))
        GTEST_SKIP() << "this system has no table of locks";
    PseudoTerminal pty;
    ASSERT_TRUE(pty.open());
    // An existing terminal has no holder until a SerialPort opens it.
    EXPECT_FALSE(serialPortHolder(pty.slavePath()));
    SerialPort port;
    ASSERT_EQ(port.open(pty.slavePath()), SerialOpenResult::Ok);
    const auto holder = serialPortHolder(pty.slavePath());
    ASSERT_TRUE(holder) << "the lock of the open port is not found";
    // The test opened the port itself, so the holder found must be this process.
    EXPECT_EQ(holder->pid, QCoreApplication::applicationPid());
    EXPECT_FALSE(holder->program.isEmpty());
    port.close();
    EXPECT_FALSE(serialPortHolder(pty.slavePath()));
}
