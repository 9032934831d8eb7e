/*
 * Creates a pseudo-terminal pair and moves bytes through its master side, while the slave
 * descriptor stays open to serve lineSettings(). The master is non-blocking, so read() and write()
 * wait in poll() instead. Both descriptors are -1 while closed, which the other methods test
 * before they touch the pair.
 */
#include "platform/pseudo_terminal.h"

#include "platform/serial_termios2_linux.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

PseudoTerminal::~PseudoTerminal() {
    close();
}

bool PseudoTerminal::open() {
    if (isOpen())
        return true;
    termios raw{};
    cfmakeraw(&raw);
    raw.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&raw, B9600);
    cfsetospeed(&raw, B9600);
    char name[256] = {};
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, name, &raw, nullptr) != 0)
        return false;
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    // Keeps a program started by exec from inheriting the pair and holding it open after close().
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    master_ = master;
    slave_ = slave;
    slavePath_ = QString::fromLocal8Bit(name);
    return true;
}

void PseudoTerminal::close() {
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    // Makes a second close(), such as the destructor's, do nothing, and lets open() create a new
    // pair.
    slave_ = master_ = -1;
}

QByteArray PseudoTerminal::read(int timeoutMs) {
    QByteArray out;
    if (master_ < 0)
        return out;
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return out; // time-out, or a signal
    char buf[4096];
    // Drains what has arrived, in pieces of up to 4096 bytes, until the non-blocking read finds
    // nothing more.
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, n);
    }
    return out;
}

bool PseudoTerminal::write(const QByteArray& bytes, std::uint32_t charTimeUs) {
    if (master_ < 0)
        return false;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    // Unpaced output offers all remaining bytes at once; paced output offers one byte per
    // deadline.
    const qsizetype step = charTimeUs == 0 ? bytes.size() : 1;
    for (qsizetype done = 0; done < bytes.size();) {
        if (charTimeUs > 0) {
            // The byte goes out when its character time has passed, as on a real line.
            next.tv_nsec += static_cast<long>(charTimeUs) * 1000L;
            // Carries whole seconds, as tv_nsec must stay below 1000000000: 999500000 plus 1042000
            // becomes one second more and 542000.
            while (next.tv_nsec >= 1000000000L) {
                next.tv_nsec -= 1000000000L;
                ++next.tv_sec;
            }
            // The deadline is absolute, so a sleep cut short by a signal resumes towards the same
            // moment, and time spent writing does not add up.
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
            }
        }
        const qsizetype want = std::min(step, bytes.size() - done);
        const ssize_t n = ::write(master_, bytes.constData() + done, static_cast<size_t>(want));
        if (n > 0) {
            done += n;
            continue;
        }
        // A full buffer or a signal is no failure: the loop waits up to 100 ms for room and tries
        // the same bytes again.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd p{master_, POLLOUT, 0};
        ::poll(&p, 1, 100);
    }
    return true;
}

std::optional<SerialLineSettings> PseudoTerminal::lineSettings() const {
    termios t{};
    if (slave_ < 0 || tcgetattr(slave_, &t) != 0)
        return std::nullopt;
    SerialLineSettings s;
    // The rate is read separately from the flags in t, through the termios2 helper.
    s.baudRate = detail::readBaudTermios2(slave_);
    s.stopBits = (t.c_cflag & CSTOPB) ? SerialStopBits::Two : SerialStopBits::One;
    if (t.c_cflag & PARENB)
        s.parity = (t.c_cflag & PARODD) ? SerialParity::Odd : SerialParity::Even;
    return s;
}

} // namespace platform
